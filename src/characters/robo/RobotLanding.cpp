/*
 * Frame 0 turns the last aerial fall speed into ground pound damage, shockwaves and a screen bump.
 * It also records in has_hitbox whether the robot landed from something other than a hurt state,
 * which later ticks read.
 */
#include "characters/robo/RobotLanding.h"

#include <algorithm>

#include "characters/robo/LandingShockwave.h"
#include "characters/robo/Robot.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::robo {

using sim::FixedMath;

std::int64_t RobotLanding::pound_damage(Fixed s) {
  // A fall at SPEED_HITBOX_RATIO gives the base damage and one twice as fast doubles it; slower
  // falls are raised to the base. The modifier is applied after that floor.
  const std::int64_t d = std::max(
      FixedMath::round(s / SPEED_HITBOX_RATIO * Fixed::from_int(LANDING_BASE_DAMAGE)), LANDING_BASE_DAMAGE);
  return FixedMath::round(LANDING_DAMAGE_MODIFIER * Fixed::from_int(d));
}

sim::StateResult RobotLanding::_frame_0() {
  sim::StateResult next = Landing::_frame_0();
  auto* r = dynamic_cast<Robot*>(host);
  if (!r) return next;
  const Fixed s = r->last_aerial_vel.y;
  const auto* before = dynamic_cast<const sim::CharacterState*>(r->previous_state());
  // A missing previous state counts as not hurt.
  has_hitbox = !(before && (before->busy_interrupt_type == BusyInterrupt::Hurt || before->is_hurt_state));
  const bool pound = r->can_ground_pound && s > SPEED_HITBOX_ACTIVATION && has_hitbox;
  const std::int64_t d = pound_damage(s);
  for (sim::Hitbox* box : all_hitbox_nodes) {
    box->hits_vs_grounded = pound;
    box->damage = d;
    box->damage_in_combo = d;
  }
  if (pound) {
    const std::int64_t f = r->get_facing_int();
    // side is a stage direction: with facing -1 and side 1 the offset is -SHOCKWAVE_X, while the
    // wave faces 1.
    for (const std::int64_t side : {-1, 1}) {
      auto* wave =
          dynamic_cast<LandingShockwave*>(r->spawn_object(SHOCKWAVE, SHOCKWAVE_X * side * f, -1, true));
      if (!wave) continue;
      wave->facing = side;
      wave->damage = d;
      wave->speed = s;
    }
  }
  const std::int64_t rounded = FixedMath::round(s);
  // A speed of 12.4 gives strength 25 and the minimum length, 20/60.
  r->screen_bump({Fixed::zero(), Fixed::from_int(-1)},
                 Fixed::from_int(FixedMath::round(s * Fixed::from_int(2))),
                 Fixed::from_int(std::max<std::int64_t>(rounded, 20)) / Fixed::from_int(60));
  return next;
}

sim::StateResult RobotLanding::_tick() {
  sim::StateResult next = Landing::_tick();
  if (has_hitbox) interruptible_on_opponent_turn = false;
  return next;
}

}  // namespace characters::robo
