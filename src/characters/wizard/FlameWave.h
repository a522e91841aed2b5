#pragma once
// The flame wave and the vile clutch: one of each at a time. The flame wave frees its move when it
// fizzles and starts the move's cooldown when it ends; the clutch frees its move when it ends.

#include <string>
#include <utility>

#include "characters/wizard/WizardConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"

namespace characters::wizard {

class FlameWave : public sim::BaseProjectile {
  STILLFRAME_NODE(FlameWave)

  FlameWave() = default;
  explicit FlameWave(std::string name) : BaseProjectile(std::move(name)) {}

  void disable() override;
};

class FlameWaveDefault : public sim::DefaultFireball {
  STILLFRAME_NODE(FlameWaveDefault)

  FlameWaveDefault() = default;
  explicit FlameWaveDefault(std::string name) : DefaultFireball(std::move(name)) {}

  std::string trail_particle;

  sim::StateResult _tick() override;
  void fizzle() override;
};

class VileClutch : public sim::BaseProjectile {
  STILLFRAME_NODE(VileClutch)

  VileClutch() = default;
  explicit VileClutch(std::string name) : BaseProjectile(std::move(name)) {}

  void disable() override;
};

class VileClutchDefault : public sim::DefaultFireball, public VileClutchDefaultConstants {
  STILLFRAME_NODE(VileClutchDefault)

  VileClutchDefault() = default;
  explicit VileClutchDefault(std::string name) : DefaultFireball(std::move(name)) {}

  std::int64_t screenshake_amount = SCREENSHAKE_AMOUNT;
  std::int64_t screenshake_ticks = SCREENSHAKE_TICKS;

  sim::StateResult _frame_10();
};

}  // namespace characters::wizard
