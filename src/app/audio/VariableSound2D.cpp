/*
 * Plays a sound panned by its x and first hands the registry a text key naming the playback, so
 * that an earlier player under the same key can be cut. The keys are cached: play rebuilds them
 * when the picked sound changes or the path key is empty, so a later change of volume_db or
 * pitch_variation alone needs a call to refresh_override_keys.
 */
#include "app/audio/VariableSound2D.h"

#include <charconv>

namespace app {

namespace {

// Shortest text that reads back as the same value; equal values give equal text (also 0 and -0).
std::string real_text(double value) {
  // -0.0 compares equal to 0.0, so this drops the sign that to_chars would otherwise write as
  // "-0".
  if (value == 0.0) value = 0.0;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

VariableSound2D::VariableSound2D(QObject* parent, AudioEngine* engine, SfxOverrideRegistry* registry)
    : VariableSound(parent, engine), registry_(registry ? registry : &SfxOverrideRegistry::instance()) {
  // The base pitch is only known once the player is in the tree.
  pitch_scale_ = 0.0;
}

void VariableSound2D::set_position(engine::Vector2 position) {
  position_ = position;
  if (voice() && engine()) engine()->set_pan(voice(), pan());
}

double VariableSound2D::pan() const { return engine() ? engine()->pan_for(position_.x) : 0.0; }

void VariableSound2D::enter_tree() {
  // With autoplay this already runs the play below, before the refresh here; play then fills the
  // empty keys itself.
  VariableSound::enter_tree();
  if (override_same_sfx || override_same_wav) refresh_override_keys();
}

void VariableSound2D::refresh_override_keys() {
  if (stream.is_null()) {
    _override_wav_key.clear();
    _override_sfx_key.clear();
    return;
  }
  _override_wav_key = stream.path();
  _override_sfx_key = _override_wav_key + "|" + real_text(volume_db) + "|" + real_text(pitch_variation);
}

void VariableSound2D::play(double from_position) {
  if (!is_inside_tree()) return;
  const bool override_active = override_same_sfx || override_same_wav;
  if (!streams.empty()) {
    const Sound& pick = pick_stream();
    if (!(pick == stream)) {
      stream = pick;
      if (override_active) refresh_override_keys();
    }
  }
  if (override_active && !stream.is_null() && _override_wav_key.empty()) refresh_override_keys();
  pitch_scale = varied_pitch();
  if (!stream.is_null()) {
    if (override_same_wav) registry_->take(_override_wav_key, this);
    if (override_same_sfx) registry_->take(_override_sfx_key, this);
  }
  // Goes straight to SoundPlayer, because VariableSound::play would pick a sound and draw a pitch
  // a second time.
  SoundPlayer::play(from_position);
}

}  // namespace app
