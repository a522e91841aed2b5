/*
 * Moves under friction and gravity and treats ground contact differently for ground and air
 * starts. left_ground decides when touching the ground may end the move: a ground start sets it at
 * frame 7, an air start on contact from tick 15.
 */
#include "characters/stickman/FlyingRoundhouse.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult FlyingRoundhouse::_frame_0() {
  started_on_ground = host->is_grounded();
  left_ground = false;
  had_invuln = false;
  return std::nullopt;
}

sim::StateResult FlyingRoundhouse::_frame_1() {
  if (const sim::Fighter* f = fighter(); f && f->initiative) {
    host->start_projectile_invulnerability();
    had_invuln = true;
  }
  return std::nullopt;
}

sim::StateResult FlyingRoundhouse::_frame_7() {
  if (started_on_ground) left_ground = true;
  return std::nullopt;
}

sim::StateResult FlyingRoundhouse::_tick() {
  if (current_tick <= 6) {
    left_ground = false;
  } else if (!started_on_ground && host->is_grounded()) {
    // An air start that touches down on ticks 7 to 14 is bounced on instead of landing.
    if (current_tick < 15) {
      host->set_vel(host->chara.get_vel_x(), Fixed::zero());
      // Scaled to length 11, this is roughly (10.7, -2.4): mostly forward and slightly up.
      const sim::FixedVec2 f = sim::FixedMath::normalized_vec_times(
          Fixed::from_text("1.1"), Fixed::from_text("-0.25"), Fixed::from_text("11.0"));
      host->apply_force_relative(f.x, f.y);
    } else {
      left_ground = true;
    }
  }
  // Called from tick 24 on, whether or not _frame_1 started the invulnerability.
  if (current_tick >= 24) host->end_projectile_invulnerability();
  host->apply_fric();
  host->apply_grav();
  host->apply_forces();
  if (left_ground && host->is_grounded()) return std::string("JumpKickLanding");
  return std::nullopt;
}

}  // namespace characters::stickman
