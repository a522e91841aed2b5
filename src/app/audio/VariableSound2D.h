#pragma once
// The positional varied player: placed in the 2D scene, panned by its x against the listener, and
// able to cut an earlier playback of the same sound. With `override_same_wav` a playback stops the
// player that last played the same sound file; with `override_same_sfx` the one that last played the
// same file at the same volume and pitch variation.

#include <string>

#include "app/audio/SfxOverrideRegistry.h"
#include "app/audio/VariableSound.h"
#include "engine/Variant.h"

namespace app {

class VariableSound2D : public VariableSound {
  Q_OBJECT

 public:
  // A null registry means the game's one.
  explicit VariableSound2D(QObject* parent = nullptr, AudioEngine* engine = nullptr,
                           SfxOverrideRegistry* registry = nullptr);

  bool override_same_sfx = false;
  bool override_same_wav = false;

  // World position in pixels; moving a playing sound re-pans it.
  engine::Vector2 position() const { return position_; }
  void set_position(engine::Vector2 position);

  void enter_tree() override;
  void play(double from_position = 0.0) override;
  // Recomputes both keys from the current sound, volume and pitch variation.
  void refresh_override_keys();

  // The sound's resource path; empty while no sound is set.
  const std::string& override_wav_key() const { return _override_wav_key; }
  // The path, "|", the volume in dB, "|", the pitch variation; empty while no sound is set.
  const std::string& override_sfx_key() const { return _override_sfx_key; }

 protected:
  double pan() const override;

 private:
  SfxOverrideRegistry* registry_;
  engine::Vector2 position_;
  std::string _override_wav_key;
  std::string _override_sfx_key;
};

}  // namespace app
