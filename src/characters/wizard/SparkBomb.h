#pragma once
// The spark bomb: it homes on the opponent, arms after its arming time, explodes near the opponent, at
// the end of its lifetime, or two armed ticks after the wizard detonates it, and its explosion grants
// the wizard spark speed (and a hop when he stands close).

#include <cstdint>
#include <string>
#include <utility>

#include "characters/wizard/WizardConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/state/ObjectState.h"

namespace characters::wizard {

class SparkBomb : public sim::BaseProjectile, public SparkBombConstants {
  STILLFRAME_NODE(SparkBomb)

  SparkBomb() = default;
  explicit SparkBomb(std::string name) : BaseProjectile(std::move(name)) {}

  bool exploded = false;
  bool armed = false;
  std::int64_t delay_ticks = 0;

  void init() override;
  // At once, or (manual) two armed ticks later.
  void explode(bool manual = false);
  bool detonation_pending() const { return delay_ticks > 0; }
  std::uint32_t state_hash() const override;
};

class SparkBombDefault : public sim::DefaultFireball, public SparkBombDefaultConstants {
  STILLFRAME_NODE(SparkBombDefault)

  SparkBombDefault() = default;
  explicit SparkBombDefault(std::string name) : DefaultFireball(std::move(name)) {}

  bool armed = false;
  std::int64_t arming_time = 15;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
};

class SparkBombExplode : public sim::ObjectState, public SparkBombExplodeConstants {
  STILLFRAME_NODE(SparkBombExplode)

  SparkBombExplode() = default;
  explicit SparkBombExplode(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _frame_1();
  sim::StateResult _frame_2();
  sim::StateResult _frame_16();
};

}  // namespace characters::wizard
