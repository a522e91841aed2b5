#include "app/audio/SoundPlayer.h"

#include <memory>

namespace app {

SoundPlayer::SoundPlayer(QObject* parent, AudioEngine* engine)
    : QObject(parent), engine_(engine ? engine : &AudioEngine::instance()) {}

SoundPlayer::~SoundPlayer() { stop(); }

void SoundPlayer::enter_tree() {
  inside_tree_ = true;
  if (autoplay) play();
}

void SoundPlayer::exit_tree() {
  stop();
  inside_tree_ = false;
}

void SoundPlayer::play(double from_position) {
  if (!inside_tree_ || stream.is_null() || !engine_) return;
  stop();
  AudioEngine::PlayParams params;
  params.bus = bus;
  params.volume_db = volume_db;
  params.pitch_scale = pitch_scale;
  params.from_position = from_position;
  params.pan = pan();
  // The engine may report the end after this player is gone (a voice taken over, then the player
  // deleted before the next update), hence the guard.
  QPointer<SoundPlayer> self(this);
  auto voice = std::make_shared<AudioEngine::VoiceId>(0);
  params.on_finished = [self, voice] {
    if (!self || self->voice_ != *voice) return;
    self->voice_ = 0;
    Q_EMIT self->finished();
  };
  voice_ = engine_->play(stream, params);
  *voice = voice_;
}

void SoundPlayer::stop() {
  if (voice_ && engine_) engine_->stop(voice_);
  voice_ = 0;
}

bool SoundPlayer::is_playing() const { return voice_ && engine_ && engine_->is_playing(voice_); }

}  // namespace app
