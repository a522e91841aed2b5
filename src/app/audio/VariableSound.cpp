#include "app/audio/VariableSound.h"

namespace app {

VariableSound::VariableSound(QObject* parent, AudioEngine* engine) : SoundPlayer(parent, engine) {}

void VariableSound::enter_tree() {
  set_inside_tree(true);
  rng_.randomize();
  // Only the first time: on a later entry pitch_scale holds the last varied pitch, and taking that
  // would let the centre wander further with every entry.
  if (!base_taken_) pitch_scale_ = pitch_scale;
  base_taken_ = true;
  // Through play, so that even the automatic first playback is varied.
  if (autoplay) play();
  if (one_shot)
    connect(this, &SoundPlayer::finished, this, &VariableSound::remove_after_finish, Qt::UniqueConnection);
}

const Sound& VariableSound::pick_stream() {
  return streams[engine::BetterRng::choose_index(rng_.randi(), streams.size())];
}

double VariableSound::varied_pitch() {
  return pitch_scale_ + rng_.randf_range(-pitch_variation, pitch_variation);
}

void VariableSound::play(double from_position) {
  if (!is_inside_tree()) return;
  if (!streams.empty()) stream = pick_stream();
  pitch_scale = varied_pitch();
  SoundPlayer::play(from_position);
}

void VariableSound::remove_after_finish() {
  exit_tree();
  deleteLater();
}

}  // namespace app
