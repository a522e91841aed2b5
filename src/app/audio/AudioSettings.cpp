/*
 * Passes volume changes to the engine's buses as decibels and song requests to one music player. A
 * song that still needs rendering is made on a worker thread, which then queues a call back to
 * this object's thread, so the worker itself never touches the player or the pending name. That
 * pending name decides whether a finished song still starts.
 */
#include "app/audio/AudioSettings.h"

#include <QMetaObject>

#include "app/audio/SoundBank.h"
#include "app/audio/Synth.h"
#include "app/core/Global.h"
#include "engine/Log.h"

namespace app {

AudioSettings::AudioSettings(Global& global, AudioEngine& audio, QObject* parent, SongRendering songs)
    : QObject(parent), engine_(audio), music_(nullptr, &audio), songs_(songs) {
  music_.bus = Bus::Music;
  music_.enter_tree();
  connect(&global, &Global::volume_changed, this,
          [this](int bus, double linear) { apply_volume(engine_, bus, linear); });
  connect(&global, &Global::song_requested, this, &AudioSettings::play_song);
  connect(&global, &Global::music_stop_requested, this, &AudioSettings::stop_music);
  apply_volumes(global, audio);
  if (global.started() && global.music_enabled && !music_.is_playing()) global.play_random_song();
}

void AudioSettings::apply_volumes(const Global& global, AudioEngine& audio) {
  apply_volume(audio, Global::BUS_MASTER, global.master_value);
  apply_volume(audio, Global::BUS_FX, global.fx_value);
  apply_volume(audio, Global::BUS_UI, global.ui_value);
  apply_volume(audio, Global::BUS_MUSIC, global.music_value);
}

bool AudioSettings::apply_volume(AudioEngine& audio, int bus_index, double linear) {
  const auto bus = AudioEngine::bus_from_index(bus_index);
  if (!bus) {
    engine::log_warning("Audio", "no audio bus " + std::to_string(bus_index));
    return false;
  }
  audio.set_bus_volume_db(*bus, AudioEngine::linear_to_db(linear));
  return true;
}

// The worker captures this object, so it has to end before the members go.
AudioSettings::~AudioSettings() { join_worker(); }

void AudioSettings::join_worker() {
  if (worker_.joinable()) worker_.join();
}

void AudioSettings::play_song(const QString& name) {
  if (engine_.is_silent()) return;
  const std::string key = name.toStdString();
  const std::optional<std::string> synth = SoundBank::synth_name_for(key);
  // Clearing the pending name keeps a song still on the worker from starting over this one when
  // its callback runs.
  if (songs_ == SongRendering::Inline || !synth || Synth::is_rendered(*synth)) {
    pending_.clear();
    start(name);
    return;
  }
  // The last song asked for is the one that plays.
  pending_ = name;
  if (worker_.joinable() && rendering_ == *synth) return;
  // Assigning to a joinable std::thread terminates the program, so an earlier worker is joined
  // first, which blocks the caller until its song is made.
  join_worker();
  rendering_ = *synth;
  worker_ = std::thread([this, name, synth = *synth] {
    Synth::get(synth);
    QMetaObject::invokeMethod(
        this,
        [this, name] {
          join_worker();
          rendering_.clear();
          // False when another song was asked for or stop_music() emptied the pending name
          // meanwhile; song_ready goes out either way.
          const bool wanted = pending_ == name;
          if (wanted) {
            pending_.clear();
            start(name);
          }
          Q_EMIT song_ready(name);
        },
        Qt::QueuedConnection);
  });
}

void AudioSettings::start(const QString& name) {
  auto sound = SoundBank::get(name.toStdString());
  if (!sound) return;
  music_.stream = *sound;
  music_.play();
}

void AudioSettings::stop_music() {
  pending_.clear();
  music_.stop();
}

}  // namespace app
