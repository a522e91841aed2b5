#pragma once
// The game's one audio output: an OpenAL device and context, the four buses with their volumes in
// decibels, and a fixed pool of voices. Without a sound device no OpenAL call is made, but every call
// still keeps its bookkeeping (a voice "plays" for as long as its sound lasts), so players finish,
// one-shot players go away and the game behaves the same, only silent.

#include <AL/al.h>
#include <AL/alc.h>

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/audio/Sound.h"

namespace app {

// Bus indices are part of the stored options' meaning: 0 "Master", 1 "Fx", 2 "UI", 3 "Music".
enum class Bus : int { Master = 0, Fx = 1, UI = 2, Music = 3 };

class AudioEngine : public QObject {
  Q_OBJECT

 public:
  static constexpr int BUS_COUNT = 4;
  // At or below this a bus or a voice is silent: the floor that a volume of 0 maps to.
  static constexpr double MUTE_DB = -80.0;
  // Volumes above this are taken as this, so that a stray value cannot blow up the mix.
  static constexpr double MAX_DB = 24.0;
  // OpenAL clamps a source's gain to its maximum; ours lets a loud sound on a quiet bus through.
  static constexpr double MAX_GAIN = 16.0;
  static constexpr int DEFAULT_VOICES = 32;
  // OpenAL refuses a pitch of zero or below; a wide random variation may reach it.
  static constexpr double MIN_PITCH = 0.01;
  static constexpr int UPDATE_INTERVAL_MS = 16;

  using VoiceId = std::uint64_t;  // 0 is "no voice"
  using Clock = std::function<double()>;
  using DeviceOpener = std::function<ALCdevice*()>;

  struct Options {
    // Opens the output device; the default device when empty. Returning null runs the engine
    // silent, which is how tests simulate a machine without sound.
    DeviceOpener open_device;
    int max_voices = DEFAULT_VOICES;
    // Seconds; a steady clock when empty. Tests pass their own to decide when sounds end.
    Clock clock;
    // Run update() from a timer on the Qt event loop.
    bool auto_update = false;
  };

  struct PlayParams {
    Bus bus = Bus::Master;
    double volume_db = 0.0;
    double pitch_scale = 1.0;
    double from_position = 0.0;  // seconds into the sound
    double pan = 0.0;            // -1 left .. 1 right
    // Called from update() once the sound has played to its end or lost its voice to a newer
    // sound; not called after stop().
    std::function<void()> on_finished;
  };

  explicit AudioEngine(Options options, QObject* parent = nullptr);
  AudioEngine() : AudioEngine(Options{}) {}
  ~AudioEngine() override;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // The game's engine, created on first use with the default device and its own update timer.
  static AudioEngine& instance();
  // Closes the game's engine (before the application object goes away).
  static void shutdown_instance();

  bool is_silent() const { return context_ == nullptr; }
  // The opened device's name; empty when silent.
  const std::string& device_name() const { return device_name_; }

  // 0 dB is 1.0; MUTE_DB and below (and NaN) give 0.
  static double db_to_linear(double db);
  // 1.0 is 0 dB; 0 and below give MUTE_DB, as do values that would fall under it.
  static double linear_to_db(double linear);
  static const char* bus_name(Bus bus);
  static std::optional<Bus> bus_from_name(std::string_view name);
  static std::optional<Bus> bus_from_index(int index);

  // NaN is refused (logged, volume unchanged); other values are clamped to MUTE_DB .. MAX_DB.
  void set_bus_volume_db(Bus bus, double db);
  double bus_volume_db(Bus bus) const;
  // The linear gain a voice on this bus gets: its bus times Master (Master alone for Master).
  double bus_gain(Bus bus) const;

  // Positional sounds pan by their x against the listener: x at center_x +- half_width is fully
  // right or left.
  void set_listener(double center_x, double half_width);
  double pan_for(double x) const;

  // Starts a sound; returns 0 for no sound. When every voice is busy the oldest one is taken over,
  // preferring any voice that is not music.
  VoiceId play(const Sound& sound, const PlayParams& params);
  void stop(VoiceId voice);
  void stop_all();
  bool is_playing(VoiceId voice) const;
  void set_pan(VoiceId voice, double pan);
  int active_voices() const;
  int max_voices() const { return options_.max_voices; }
  // The linear gain last applied to a voice (its volume times its bus gain), as OpenAL holds it
  // when there is a device; 0 for no voice.
  double voice_gain(VoiceId voice) const;
  // The pitch a voice plays at (after the MIN_PITCH floor), as OpenAL holds it when there is a
  // device; 0 for no voice.
  double voice_pitch(VoiceId voice) const;

  // Retires voices that have ended and calls their finish callbacks. The game's engine runs this
  // from its timer every frame.
  void update();

  double now() const;

 private:
  struct Voice {
    ALuint source = 0;  // 0 when silent
    Bus bus = Bus::Master;
    double volume_db = 0.0;
    double pitch = 1.0;
    double gain = 0.0;  // last applied
    double end_time = 0.0;
    std::function<void()> on_finished;
  };
  struct BufferEntry {
    std::shared_ptr<const Pcm> pcm;  // keeps the key's address alive
    ALuint buffer = 0;
  };

  bool bind() const;
  void open(const DeviceOpener& opener);
  void close();
  ALuint buffer_for(const std::shared_ptr<const Pcm>& pcm);
  bool has_ended(const Voice& voice) const;
  double gain_of(const Voice& voice) const;
  void apply_gain(Voice& voice) const;
  void apply_pan(const Voice& voice, double pan) const;
  void release(Voice& voice);
  bool has_room() const;
  // Frees a voice for a new sound when the pool is full; false when there is none to take.
  bool make_room();
  // Ends a voice early or late: releases it and queues its finish callback.
  void retire(std::map<VoiceId, Voice>::iterator it);

  Options options_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::string device_name_;
  double bus_db_[BUS_COUNT] = {0.0, 0.0, 0.0, 0.0};
  double listener_x_ = 0.0;
  double listener_half_width_ = 320.0;
  std::vector<ALuint> free_sources_;
  std::vector<ALuint> all_sources_;
  std::map<VoiceId, Voice> voices_;
  std::vector<std::function<void()>> pending_finished_;
  std::map<const Pcm*, BufferEntry> buffers_;
  VoiceId next_voice_ = 1;
  double clock_origin_ = 0.0;
  bool logged_al_error_ = false;
  QTimer timer_;
};

}  // namespace app
