#pragma once
// A non-positional player that varies every playback a little, so that a sound heard again and again
// does not sound the same: each playback may pick its sound from a list and always shifts the pitch
// by a random amount around the configured pitch. Its draws come from its own clock-seeded generator,
// never from the simulation's.

#include <vector>

#include "app/audio/SoundPlayer.h"
#include "engine/BetterRng.h"

namespace app {

class VariableSound : public SoundPlayer {
  Q_OBJECT

 public:
  static constexpr double DEFAULT_PITCH_VARIATION = 0.1;

  explicit VariableSound(QObject* parent = nullptr, AudioEngine* engine = nullptr);

  // Half-width of the random pitch shift.
  double pitch_variation = DEFAULT_PITCH_VARIATION;
  // Delete the player once its playback has finished.
  bool one_shot = false;
  // When not empty, each playback picks its sound from these.
  std::vector<Sound> streams;

  // Seeds the generator, takes the configured pitch as the base, plays when set to autoplay and
  // arranges the one-shot removal.
  void enter_tree() override;
  // One pick from `streams` (when any), one pitch draw, then the playback.
  void play(double from_position = 0.0) override;

  // The pitch the variation is centred on.
  double base_pitch() const { return pitch_scale_; }
  // Exposed so that tests can seed it and follow the draws.
  engine::BetterRng& rng() { return rng_; }

 protected:
  // The next sound from `streams`: one draw. Call only with a non-empty list.
  const Sound& pick_stream();
  // The configured pitch plus one draw in [-pitch_variation, pitch_variation].
  double varied_pitch();

  double pitch_scale_ = 1.0;

 private Q_SLOTS:
  void remove_after_finish();

 private:
  engine::BetterRng rng_;
  bool base_taken_ = false;
};

}  // namespace app
