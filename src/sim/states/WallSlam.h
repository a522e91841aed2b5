#pragma once
// The wall slam: a launched fighter sticks to the stage wall and slides down it. Each later slam of
// one combo falls faster and ends sooner; the first one also raises the combo's proration. The state
// data is the wall (a CharacterHurtState::BOUNCE value as a whole number).

#include <cstdint>

#include "sim/fixed/Fixed.h"
#include "sim/states/CharacterState.h"

namespace sim {

class WallSlam : public CharacterState {
  STILLFRAME_NODE(WallSlam)

  static constexpr Fixed GRAV = Fixed::from_text("0.25");
  static constexpr Fixed MAX_FALL_SPEED = Fixed::from_text("5.0");
  static constexpr Fixed GRAV_PER_SLAM = Fixed::from_text("0.2");
  static constexpr Fixed FALL_SPEED_PER_SLAM = Fixed::from_text("0.5");
  static constexpr std::int64_t MIN_DURATION = 20;
  static constexpr std::int64_t MIN_HEIGHT = -30;
  static constexpr Fixed DI_EFFECT = Fixed::from_text("10");
  // Each earlier slam of the combo shortens the slam by this many ticks.
  static constexpr std::int64_t DURATION_PER_SLAM = 8;
  // An airborne fighter stays this much longer before it may fall away.
  static constexpr std::int64_t AIRBORNE_EXTRA_DURATION = 5;
  // The slam ends after this tick whatever else happens.
  static constexpr std::int64_t MAX_DURATION = 30;
  static constexpr std::int64_t BUMP_AMOUNT = 15;
  static constexpr Fixed BUMP_TIME = Fixed::from_text("0.28");
  static constexpr const char* KNOCKDOWN_STATE = "Knockdown";

  WallSlam() = default;
  explicit WallSlam(std::string name) : CharacterState(std::move(name)) {}

  // 1 at the left wall, -1 at the right one; 0 before the first tick.
  std::int64_t dir = 0;

  // The duration after which the slam may end, for the n-th slam of a combo.
  static std::int64_t min_duration(std::int64_t n, bool airborne);

  StateResult _enter() override;
  StateResult _frame_0();
  StateResult _tick() override;

 protected:
  void on_ready() override;
};

}  // namespace sim
