#pragma once
// The grounded hurt state: horizontal knockback with ground friction, a wall slam when the hit allows
// one, and the turn opening at hitstun. With `dizzy` set it is the dizzy variant ("HurtDizzy"), which
// is throw invulnerable for the state.

#include <cstdint>
#include <string>

#include "sim/fixed/Fixed.h"
#include "sim/states/CharacterHurtState.h"

namespace sim {

class HurtGrounded : public CharacterHurtState {
  STILLFRAME_NODE(HurtGrounded)

  static constexpr Fixed GROUND_FRIC = Fixed::from_text("0.05");
  static constexpr Fixed DI_STRENGTH = Fixed::from_text("3.5");

  HurtGrounded() = default;
  explicit HurtGrounded(std::string name) : CharacterHurtState(std::move(name)) {}

  bool dizzy = false;
  std::int64_t hitstun = 0;
  bool can_act = false;
  bool wall_slam = false;

  void init() override;
  StateResult _enter() override;
  StateResult _tick() override;
};

}  // namespace sim
