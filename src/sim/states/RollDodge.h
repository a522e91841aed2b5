#pragma once
// The roll: a short dash that passes through the opponent and, from frame 2 to frame 10, through
// attacks. Data: {"x": -1, 0 or 1, "no_invuln": flag}. A back roll is slower and a tick longer. One
// air roll per jump: the fighter clears used_air_dodge on the ground.

#include <cstdint>
#include <string>

#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/states/CharacterState.h"

namespace sim {

class RollDodge : public CharacterState {
  STILLFRAME_NODE(RollDodge)

  static constexpr Fixed GROUND_FRIC = Fixed::from_text("0.115");
  static constexpr Fixed AIR_FRIC = Fixed::from_text("0.1");
  static constexpr Fixed BACK_ROLL_FORCE = Fixed::from_text("0.3");
  static constexpr std::int64_t BACK_ROLL_LENGTH = 20;
  static constexpr std::int64_t FORWARD_ROLL_LENGTH = 19;

  RollDodge() = default;
  explicit RollDodge(std::string name) : CharacterState(std::move(name)) {}

  // ---- Settings ----
  Fixed speed = Fixed::from_text("8.5");
  Fixed accel_speed = Fixed::from_text("0.7");
  bool tech = false;

  // ---- Run-time ----
  FixedVec2 force;
  FixedVec2 accel;
  bool back = false;

  StateResult _enter() override;
  StateResult _frame_0();
  StateResult _frame_1();
  StateResult _frame_2();
  StateResult _frame_10();
  StateResult _tick() override;
  bool is_usable() const override;

 private:
  bool invulnerable_roll() const;
};

}  // namespace sim
