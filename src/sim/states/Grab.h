#pragma once
// The grab: a move whose throw box child catches the opponent. The direction chosen for it picks the
// throw state the box names (forward, back or down throw); a dash grab first slides with its timeline
// held at 0, and a grounded grab with a jump becomes "JumpGrab", which takes over the grab's data.
// Throw techs are possible on counter values 0 to 8 (the match asks throw_techable).

#include <cstdint>
#include <string>

#include "sim/fixed/Fixed.h"
#include "sim/states/CharacterState.h"

namespace sim {

class ThrowBox;

class Grab : public CharacterState {
  STILLFRAME_NODE(Grab)

  // Other moves ask the previous state for this.
  static constexpr bool IS_GRAB = true;
  static constexpr std::int64_t DASH_LAG = 4;
  static constexpr Fixed DASH_SPEED = Fixed::from_text("14");
  static constexpr Fixed JUMP_HEIGHT = Fixed::from_text("-10");
  // The counter value on which a dash grab's throw box goes off.
  static constexpr std::int64_t DASH_THROW_BOX_END_TICK = 4;
  static constexpr const char* JUMP_GRAB_STATE = "JumpGrab";
  static constexpr const char* THROW_BOX_NAME = "ThrowBox";

  Grab() = default;
  explicit Grab(std::string name) : CharacterState(std::move(name)) {}

  // ---- Settings ----
  bool jump_grab = false;
  std::string forward_throw_state = "ForwardThrow";
  std::string back_throw_state = "BackThrow";
  std::string down_throw_state = "AirDownThrow";

  // ---- Run-time fields ----
  std::int64_t dash_lag = 0;
  bool dash_momentum_applied = false;

  // The throw box child (scenes name it "ThrowBox"; the object renames it at set-up); null when the
  // scene has none.
  ThrowBox* throw_box() const;
  // The throw state the direction chooses for the current facing; empty for any other direction.
  std::string throw_state_for(std::int64_t x, std::int64_t y) const;

  StateResult _enter() override;
  StateResult _frame_0();
  StateResult _frame_9();
  StateResult _tick() override;

 private:
  // The entry's data flags ("Dash", "Jump").
  bool data_flag(const char* key) const;
  bool is_dash() const { return data_flag("Dash"); }
  bool is_jump() const { return data_flag("Jump"); }
};

}  // namespace sim
