#pragma once
// The burst: spends a burst stock to break out of the opponent's combo. The burster cannot be
// touched on its first ticks and falls from then on; the defensive form also rewards a hit on the
// opponent. Lengths, hitboxes and categories come with each character's scene.

#include <cstdint>

#include "sim/fighter/FighterConstants.h"
#include "sim/states/CharacterState.h"

namespace sim {

class Fighter;

// What both burst states do every tick: untouchable through INVULNERABLE_TICKS, then falling.
struct BurstMotion {
  static constexpr std::int64_t INVULNERABLE_TICKS = 15;
  static void tick(Fighter& fighter, std::int64_t state_tick, bool started_falling);
};

class Burst : public CharacterState {
  STILLFRAME_NODE(Burst)

  // Character projectiles ask this of the opponent's state.
  static constexpr bool IS_BURST = true;
  // A defensive burst that hits with initiative gains this much meter: five thirds of a bar.
  static constexpr std::int64_t DEFENSIVE_HIT_METER = (FighterConstants::MAX_SUPER_METER * 5) / 3;

  Burst() = default;
  explicit Burst(std::string name) : CharacterState(std::move(name)) {}

  bool defensive = false;
  bool started_falling = false;

  StateResult _enter() override;
  StateResult _frame_15();
  StateResult _tick() override;
  void _exit() override;
  bool is_usable() const override;
  void _on_hit_something(BaseObj& obj, ObjectHitbox& hitbox) override;
};

}  // namespace sim
