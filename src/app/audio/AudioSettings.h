#pragma once
// Keeps the audio engine in step with Global's sound options: the four volume options (linear, 0 to 1)
// become the bus volumes in decibels, and the music requests (play a song, stop) drive one music
// player on the bus "Music".

#include <QObject>
#include <QString>

#include "app/audio/AudioEngine.h"
#include "app/audio/SoundPlayer.h"

namespace app {

class Global;

class AudioSettings : public QObject {
  Q_OBJECT

 public:
  // Applies the volumes now and follows every later change. When Global has already started, the
  // music it asked for then is caught up with: a song starts if music is on.
  AudioSettings(Global& global, AudioEngine& audio, QObject* parent = nullptr);

  // The four volume options onto buses 0 to 3; a volume of 0 mutes its bus.
  static void apply_volumes(const Global& global, AudioEngine& audio);
  // One linear volume onto one bus; an index that names no bus is refused with a log line.
  static bool apply_volume(AudioEngine& audio, int bus_index, double linear);

  // The song from the start, looping; an unknown name leaves the music as it is.
  void play_song(const QString& name);
  void stop_music();
  SoundPlayer& music_player() { return music_; }

 private:
  AudioEngine& engine_;
  SoundPlayer music_;
};

}  // namespace app
