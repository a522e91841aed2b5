/*
 * Plays sounds through OpenAL on a limited set of voices, with bus volumes, stereo panning and
 * finish callbacks. Opening the device creates a pool of sources; play() makes room, works out
 * gain and end time, borrows a source and files the voice under a growing id. The end of a voice
 * is judged by the engine's clock, not by asking OpenAL, so timing and callbacks work the same
 * with no device. Ended or evicted voices give back their source and queue their callback, which
 * update() then runs, so update() has to be called regularly.
 */
#include "app/audio/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "engine/Log.h"

namespace app {

namespace {

constexpr const char* LOG = "Audio";
constexpr double INF = std::numeric_limits<double>::infinity();

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Indexed by the integer value of Bus, so the order here must match the enum. Lookup by name is
// exact, including case.
constexpr const char* BUS_NAMES[AudioEngine::BUS_COUNT] = {"Master", "Fx", "UI", "Music"};

int index_of(Bus bus) { return static_cast<int>(bus); }

}  // namespace

AudioEngine::AudioEngine(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
  clock_origin_ = steady_seconds();
  open(options_.open_device);
  // Without the timer, the owner has to call update(), or finish callbacks do not arrive.
  if (options_.auto_update) {
    timer_.setInterval(UPDATE_INTERVAL_MS);
    connect(&timer_, &QTimer::timeout, this, &AudioEngine::update);
    timer_.start();
  }
}

AudioEngine::~AudioEngine() { close(); }

namespace {
std::unique_ptr<AudioEngine>& instance_holder() {
  static std::unique_ptr<AudioEngine> engine;
  return engine;
}
}  // namespace

// Created on first use with its own update timer. After shutdown_instance() the next call builds a
// new engine, so references taken earlier must not be kept.
AudioEngine& AudioEngine::instance() {
  auto& engine = instance_holder();
  if (!engine) {
    Options options;
    options.auto_update = true;
    engine = std::make_unique<AudioEngine>(std::move(options));
  }
  return *engine;
}

void AudioEngine::shutdown_instance() { instance_holder().reset(); }

// On failure both device_ and context_ end up null, which bind() relies on to skip every AL call.
void AudioEngine::open(const DeviceOpener& opener) {
  device_ = opener ? opener() : alcOpenDevice(nullptr);
  if (!device_) {
    engine::log_warning(LOG, "no sound device, the game runs silent");
    return;
  }
  context_ = alcCreateContext(device_, nullptr);
  if (!context_ || !alcMakeContextCurrent(context_)) {
    engine::log_warning(LOG, "the sound device could not be started, the game runs silent");
    if (context_) alcDestroyContext(context_);
    context_ = nullptr;
    alcCloseDevice(device_);
    device_ = nullptr;
    return;
  }
  if (const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER)) device_name_ = name;
  // With no distance model and listener-relative sources, a source's position affects only its
  // direction, which is what apply_pan needs.
  alDistanceModel(AL_NONE);
  alListenerf(AL_GAIN, 1.0f);
  const int wanted = std::max(options_.max_voices, 0);
  for (int i = 0; i < wanted; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) break;  // the device offers fewer voices; live with those
    // OpenAL caps a source at gain 1.0 by default, which would flatten volumes above 0 dB. The cap
    // is raised to the same limit gain_of uses.
    alSourcef(source, AL_MAX_GAIN, static_cast<ALfloat>(MAX_GAIN));
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    all_sources_.push_back(source);
  }
  // Reversed because play() takes from the back: the source created first is handed out first.
  free_sources_.assign(all_sources_.rbegin(), all_sources_.rend());
  engine::log_info(
      LOG, "playing on \"" + device_name_ + "\" with " + std::to_string(all_sources_.size()) + " voices");
}

// Callbacks still waiting are dropped, not run. A second call stops at bind(), since context_ is
// null by then.
void AudioEngine::close() {
  voices_.clear();
  pending_finished_.clear();
  if (!bind()) return;
  // OpenAL refuses to delete a buffer that is still attached to a source, so sources are detached
  // and deleted before the buffers, and the context goes before its device.
  for (ALuint source : all_sources_) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
  }
  if (!all_sources_.empty()) alDeleteSources(static_cast<ALsizei>(all_sources_.size()), all_sources_.data());
  for (auto& [key, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
  all_sources_.clear();
  free_sources_.clear();
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
  context_ = nullptr;
  device_ = nullptr;
}

bool AudioEngine::bind() const {
  if (!context_) return false;
  // Several engines may live at once (tests); AL calls go to whichever context is current.
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  return true;
}

// Seconds since construction, unless the options supply a clock. Each end_time is measured on this
// same scale.
double AudioEngine::now() const {
  if (options_.clock) return options_.clock();
  return steady_seconds() - clock_origin_;
}

// --- volumes -----------------------------------------------------------------------------------

double AudioEngine::db_to_linear(double db) {
  // MUTE_DB and below is true silence, not just a very small factor. Otherwise -20 dB gives 0.1
  // and 0 dB gives 1.0.
  if (std::isnan(db) || db <= MUTE_DB) return 0.0;
  return std::pow(10.0, std::min(db, MAX_DB) / 20.0);
}

double AudioEngine::linear_to_db(double linear) {
  if (std::isnan(linear) || linear <= 0.0) return MUTE_DB;
  return std::clamp(20.0 * std::log10(linear), MUTE_DB, MAX_DB);
}

const char* AudioEngine::bus_name(Bus bus) { return BUS_NAMES[index_of(bus)]; }

std::optional<Bus> AudioEngine::bus_from_name(std::string_view name) {
  for (int i = 0; i < BUS_COUNT; ++i)
    if (name == BUS_NAMES[i]) return static_cast<Bus>(i);
  return std::nullopt;
}

std::optional<Bus> AudioEngine::bus_from_index(int index) {
  if (index < 0 || index >= BUS_COUNT) return std::nullopt;
  return static_cast<Bus>(index);
}

void AudioEngine::set_bus_volume_db(Bus bus, double db) {
  if (std::isnan(db)) {
    engine::log_warning(LOG, std::string("bus \"") + bus_name(bus) + "\" volume is not a number, kept");
    return;
  }
  bus_db_[index_of(bus)] = std::clamp(db, MUTE_DB, MAX_DB);
  // Voices already playing follow the change at once. Master scales each bus, so a change there
  // touches all voices.
  for (auto& [id, voice] : voices_)
    if (bus == Bus::Master || voice.bus == bus) apply_gain(voice);
}

double AudioEngine::bus_volume_db(Bus bus) const { return bus_db_[index_of(bus)]; }

double AudioEngine::bus_gain(Bus bus) const {
  const double master = db_to_linear(bus_db_[index_of(Bus::Master)]);
  if (bus == Bus::Master) return master;
  // Decibels on a bus and on Master add up: -20 dB on both gives 0.1 * 0.1 = 0.01.
  return db_to_linear(bus_db_[index_of(bus)]) * master;
}

double AudioEngine::gain_of(const Voice& voice) const {
  return std::min(db_to_linear(voice.volume_db) * bus_gain(voice.bus), MAX_GAIN);
}

void AudioEngine::apply_gain(Voice& voice) const {
  // Stored even without a source, so voice_gain() can still answer when nothing is audible.
  voice.gain = gain_of(voice);
  if (voice.source && bind()) alSourcef(voice.source, AL_GAIN, static_cast<ALfloat>(voice.gain));
}

// --- panning -----------------------------------------------------------------------------------

void AudioEngine::set_listener(double center_x, double half_width) {
  if (std::isfinite(center_x)) listener_x_ = center_x;
  if (std::isfinite(half_width) && half_width > 0.0) listener_half_width_ = half_width;
}

double AudioEngine::pan_for(double x) const {
  if (!std::isfinite(x)) return 0.0;
  // With the listener at 100 and a half width of 200, x = 200 pans to 0.5 and x = 400 is held at
  // 1. The setter accepts only positive widths, which keeps this division valid.
  return std::clamp((x - listener_x_) / listener_half_width_, -1.0, 1.0);
}

void AudioEngine::apply_pan(const Voice& voice, double pan) const {
  if (!voice.source || !bind()) return;
  // A mono source placed on the unit circle in front of the listener pans without changing loudness.
  const double p = std::isfinite(pan) ? std::clamp(pan, -1.0, 1.0) : 0.0;
  // For p = 0.6 the depth is -0.8, and 0.36 + 0.64 = 1 keeps the distance at one.
  alSource3f(voice.source, AL_POSITION, static_cast<ALfloat>(p), 0.0f,
             static_cast<ALfloat>(-std::sqrt(1.0 - p * p)));
}

// --- voices ------------------------------------------------------------------------------------

ALuint AudioEngine::buffer_for(const std::shared_ptr<const Pcm>& pcm) {
  // Keyed by the address of the sample data, so sounds sharing one Pcm share one buffer. Buffers
  // are kept until close().
  if (const auto it = buffers_.find(pcm.get()); it != buffers_.end()) return it->second.buffer;
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm->samples.data(),
               static_cast<ALsizei>(pcm->samples.size() * sizeof(std::int16_t)), pcm->sample_rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  buffers_.emplace(pcm.get(), BufferEntry{pcm, buffer});
  return buffer;
}

bool AudioEngine::has_ended(const Voice& voice) const { return voice.end_time <= now(); }

bool AudioEngine::has_room() const {
  // Ended voices count here until they are retired, which is why make_room() clears those first.
  if (is_silent()) return static_cast<int>(voices_.size()) < options_.max_voices;
  return !free_sources_.empty();
}

void AudioEngine::release(Voice& voice) {
  if (voice.source && bind()) {
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    free_sources_.push_back(voice.source);
  }
  // Clearing the source makes a second release do nothing, so a source cannot enter the free list
  // twice.
  voice.source = 0;
}

// The callback is queued instead of called, because callers are still walking voices_. It must be
// moved out before the erase destroys the voice.
void AudioEngine::retire(std::map<VoiceId, Voice>::iterator it) {
  release(it->second);
  if (it->second.on_finished) pending_finished_.push_back(std::move(it->second.on_finished));
  voices_.erase(it);
}

bool AudioEngine::make_room() {
  if (has_room()) return true;
  for (auto it = voices_.begin(); it != voices_.end();) {
    // Taken before retire() erases the current entry; erasing from a map leaves other iterators
    // valid.
    const auto next = std::next(it);
    if (has_ended(it->second)) retire(it);
    it = next;
  }
  while (!has_room() && !voices_.empty()) {
    // Ids grow with time, so the first match is the oldest. Music is taken last: losing a hit's
    // sound is less noticeable than the music cutting out.
    auto victim = std::find_if(voices_.begin(), voices_.end(),
                               [](const auto& entry) { return entry.second.bus != Bus::Music; });
    if (victim == voices_.end()) victim = voices_.begin();
    retire(victim);
  }
  // Still false when the pool has no voices at all, and play() then returns 0.
  return has_room();
}

AudioEngine::VoiceId AudioEngine::play(const Sound& sound, const PlayParams& params) {
  if (sound.is_null()) return 0;
  if (!make_room()) return 0;

  Voice voice;
  voice.bus = params.bus;
  voice.volume_db = std::isnan(params.volume_db) ? MUTE_DB : params.volume_db;
  voice.pitch = std::isfinite(params.pitch_scale) ? std::max(params.pitch_scale, MIN_PITCH) : 1.0;
  voice.on_finished = params.on_finished;
  // Set here as well because a voice that gets no source never reaches apply_gain below.
  voice.gain = gain_of(voice);

  const double duration = sound.duration();
  double offset = std::isfinite(params.from_position) ? std::max(params.from_position, 0.0) : 0.0;
  if (sound.loop() && duration > 0.0) {
    // A 2 s loop started at 5 s begins at 1 s. It has no end time, so it lasts until it is stopped
    // or evicted.
    offset = std::fmod(offset, duration);
    voice.end_time = INF;
  } else {
    // Starting at or past the end is a playback that ends at once, so its finish still arrives.
    offset = std::min(offset, duration);
    // Pitch shortens playback: a 3 s sound started at 1 s with pitch 2 ends after 1 s.
    voice.end_time = now() + (duration - offset) / voice.pitch;
  }

  if (!is_silent() && duration > 0.0 && bind()) {
    const ALuint buffer = buffer_for(sound.pcm());
    if (buffer) {
      // make_room() returned true, so with a device open the free list is not empty.
      voice.source = free_sources_.back();
      free_sources_.pop_back();
      alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
      alSourcei(voice.source, AL_LOOPING, sound.loop() ? AL_TRUE : AL_FALSE);
      alSourcef(voice.source, AL_PITCH, static_cast<ALfloat>(voice.pitch));
      alSourcef(voice.source, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
      apply_gain(voice);
      apply_pan(voice, params.pan);
      alSourcePlay(voice.source);
    }
    // The error is read even after the one warning was logged, because reading clears it; left
    // standing, it would make the next buffer_for() treat a good upload as failed.
    if (const ALenum error = alGetError(); error != AL_NO_ERROR && !logged_al_error_) {
      // Once is enough: the same fault would repeat on every sound.
      logged_al_error_ = true;
      char code[16];
      std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(error));
      engine::log_warning(LOG,
                          std::string("OpenAL error ") + code + " while starting \"" + sound.path() + "\"");
    }
  }

  const VoiceId id = next_voice_++;
  // Filed even if OpenAL gave no source or buffer: the voice is then silent but still ends on time
  // and reports its finish.
  voices_.emplace(id, std::move(voice));
  return id;
}

// Unlike retire(), a deliberate stop discards on_finished. Unknown or finished ids are ignored.
void AudioEngine::stop(VoiceId voice) {
  const auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  release(it->second);
  voices_.erase(it);
}

void AudioEngine::stop_all() {
  for (auto& [id, voice] : voices_) release(voice);
  voices_.clear();
}

bool AudioEngine::is_playing(VoiceId voice) const {
  const auto it = voices_.find(voice);
  // A voice past its end time counts as over even if update() has not yet removed it.
  return it != voices_.end() && !has_ended(it->second);
}

void AudioEngine::set_pan(VoiceId voice, double pan) {
  if (const auto it = voices_.find(voice); it != voices_.end()) apply_pan(it->second, pan);
}

int AudioEngine::active_voices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [this](const auto& entry) { return !has_ended(entry.second); }));
}

double AudioEngine::voice_gain(VoiceId voice) const {
  const auto it = voices_.find(voice);
  if (it == voices_.end()) return 0.0;
  ALfloat gain = 0.0f;
  // With a source the value comes back from OpenAL itself; otherwise the computed one is returned.
  if (!it->second.source || !bind()) return it->second.gain;
  alGetSourcef(it->second.source, AL_GAIN, &gain);
  return gain;
}

double AudioEngine::voice_pitch(VoiceId voice) const {
  const auto it = voices_.find(voice);
  if (it == voices_.end()) return 0.0;
  ALfloat pitch = 0.0f;
  if (!it->second.source || !bind()) return it->second.pitch;
  alGetSourcef(it->second.source, AL_PITCH, &pitch);
  return pitch;
}

void AudioEngine::update() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    const auto next = std::next(it);
    if (has_ended(it->second)) retire(it);
    it = next;
  }
  // Callbacks may start new sounds, so they run after the walk, from a list of their own.
  std::vector<std::function<void()>> callbacks;
  // Swapping leaves the member empty, so a callback whose play() evicts another voice queues that
  // finish for the next update instead of growing the list being walked.
  callbacks.swap(pending_finished_);
  for (auto& callback : callbacks) callback();
}

}  // namespace app
