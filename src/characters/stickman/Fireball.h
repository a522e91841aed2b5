/*
 * Declares a throw whose defaults set the spawn point, speed and recoil, beside the working values
 * its frames share.
 */
#pragma once
// The shuriken throw: aimed, with a speed from the aim's length; two throws can merge (NinjaShuriken).

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class Fireball : public sim::CharacterState, public FireballConstants {
  STILLFRAME_NODE(Fireball)

  Fireball() = default;
  explicit Fireball(std::string name) : CharacterState(std::move(name)) {}

  std::string projectile = "res://characters/stickman/projectiles/StickmanFireball";
  std::int64_t projectile_x = 16;
  // y grows downward, so -16 spawns above the thrower's origin.
  std::int64_t projectile_y = -16;
  // Multiplies the aim's length: a half-length aim gives 1.0.
  Fixed speed_modifier_amount = Fixed::from_text("2.0");
  // Negative, so it pushes against the facing; applied to a grounded thrower only.
  Fixed push_back_amount = Fixed::from_text("-2.0");
  // Written in _frame_0 and read in _frame_5.
  Fixed speed_modifier;
  std::int64_t startup_lag = 0;
  bool projectile_spawned = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_5();
  sim::StateResult _tick() override;

 private:
  sim::FixedVec2 aim() const;
};

}  // namespace characters::stickman
