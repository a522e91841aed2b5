#pragma once
// The plain player that the varied players build on: one sound on one bus at a volume and a pitch,
// one playback at a time (playing again restarts). Qt objects have no scene tree, so whoever places a
// player in a scene calls enter_tree() and exit_tree(); outside the tree a player plays nothing.

#include <QObject>
#include <QPointer>

#include "app/audio/AudioEngine.h"
#include "app/audio/Sound.h"

namespace app {

class SoundPlayer : public QObject {
  Q_OBJECT

 public:
  // A null engine means the game's engine. The engine may go away first; the player then stays
  // silent.
  explicit SoundPlayer(QObject* parent = nullptr, AudioEngine* engine = nullptr);
  ~SoundPlayer() override;

  Sound stream;
  double volume_db = 0.0;
  // The pitch of the next playback; the varied players set it anew on every play.
  double pitch_scale = 1.0;
  Bus bus = Bus::Master;
  // Play once on entering the tree.
  bool autoplay = false;

  virtual void enter_tree();
  // Stops the playback.
  virtual void exit_tree();
  bool is_inside_tree() const { return inside_tree_; }

  // Starts `stream` from from_position seconds in; nothing outside the tree or without a stream.
  virtual void play(double from_position = 0.0);
  void stop();
  bool is_playing() const;

  AudioEngine* engine() const { return engine_; }
  AudioEngine::VoiceId voice() const { return voice_; }

 Q_SIGNALS:
  // The playback reached its end (or lost its voice to a newer sound); not after stop().
  void finished();

 protected:
  void set_inside_tree(bool inside) { inside_tree_ = inside; }
  // Where the sound sits between the speakers; positional players override it.
  virtual double pan() const { return 0.0; }

 private:
  QPointer<AudioEngine> engine_;
  AudioEngine::VoiceId voice_ = 0;
  bool inside_tree_ = false;
};

}  // namespace app
