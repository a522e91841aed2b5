#pragma once
// Keeps the audio engine in step with Global's sound options: the four volume options (linear, 0 to 1)
// become the bus volumes in decibels, and the music requests (play a song, stop) drive one music
// player on the bus "Music".
//
// A song is synthesised the first time it is asked for, which takes a noticeable moment. The game
// asks for it in the background (SongRendering::Background): the song is made on a worker thread and
// starts when it is ready, so the first frame does not wait for it. Without a sound device nothing
// would be heard, so no song is made at all.

#include <string>
#include <thread>

#include <QObject>
#include <QString>

#include "app/audio/AudioEngine.h"
#include "app/audio/SoundPlayer.h"

namespace app {

class Global;

class AudioSettings : public QObject {
  Q_OBJECT

 public:
  enum class SongRendering {
    Inline,      // made on the calling thread, playing when play_song returns
    Background,  // made on a worker thread, playing once it is ready
  };

  // Applies the volumes now and follows every later change. When Global has already started, the
  // music it asked for then is caught up with: a song starts if music is on.
  AudioSettings(Global& global, AudioEngine& audio, QObject* parent = nullptr,
                SongRendering songs = SongRendering::Inline);
  // Waits for a song still being made.
  ~AudioSettings() override;

  // The four volume options onto buses 0 to 3; a volume of 0 mutes its bus.
  static void apply_volumes(const Global& global, AudioEngine& audio);
  // One linear volume onto one bus; an index that names no bus is refused with a log line.
  static bool apply_volume(AudioEngine& audio, int bus_index, double linear);

  // The song from the start, looping; an unknown name leaves the music as it is. Silent (no sound
  // device): nothing is made or played.
  void play_song(const QString& name);
  void stop_music();
  SoundPlayer& music_player() { return music_; }
  // The song being made in the background, or empty.
  const QString& pending_song() const { return pending_; }

 Q_SIGNALS:
  // A song made in the background has started (or was dropped because another was asked for since).
  void song_ready(const QString& name);

 private:
  void start(const QString& name);
  void join_worker();

  AudioEngine& engine_;
  SoundPlayer music_;
  SongRendering songs_;
  QString pending_;
  // The sound the worker is making.
  std::string rendering_;
  std::thread worker_;
};

}  // namespace app
