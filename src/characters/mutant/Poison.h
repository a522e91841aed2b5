#pragma once
// The poison: follows the opponent, releasing an acid bubble 36 ticks in and every 16 after; it ends
// when the opponent starts a combo (not a burst), after 360 ticks, or at its state's tick 600.

#include <string>
#include <utility>

#include "characters/mutant/MutantConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::mutant {

class Poison : public sim::BaseProjectile, public PoisonConstants {
  STILLFRAME_NODE(Poison)

  Poison() = default;
  explicit Poison(std::string name) : BaseProjectile(std::move(name)) {}

  std::int64_t spawn_acid_bubble_startup = STARTUP;

  void tick() override;
  // A second poisoning: the countdown and the life start again from the next tick.
  void restart() { current_tick = 0; }
  std::uint32_t state_hash() const override;

 private:
  void release_bubble();
};

class PoisonDefault : public sim::ObjectState, public PoisonConstants {
  STILLFRAME_NODE(PoisonDefault)

  PoisonDefault() = default;
  explicit PoisonDefault(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
};

}  // namespace characters::mutant
