/*
 * Halves the cowboy's velocity and then pushes him along the slash, with the lift decided at the
 * start and used on tick 5. It ends in Landing if he is grounded after tick 6.
 */
#include "characters/swordandgun/HAirSlash.h"

#include "characters/swordandgun/Cowboy.h"
#include "sim/fixed/FixedMath.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

sim::StateResult HAirSlash::_frame_0() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  // The flag is read before it is set, or the first slash would lose its lift too.
  apply_lift = !c->used_aerial_h_slash;
  c->used_aerial_h_slash = true;
  return std::nullopt;
}

sim::StateResult HAirSlash::_frame_5() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  const FixedVec2 vel = c->get_vel();
  const Fixed half = Fixed::from_text("0.5");
  c->set_vel(vel.x * half, vel.y * half);
  // (1, -0.75) has length 1.25, so the lift gives 0.8 of its speed forward and 0.6 upward.
  const FixedVec2 force =
      apply_lift
          ? FixedMath::normalized_vec_times(Fixed::one(), Fixed::from_text("-0.75"), H_AIR_SLASH_LIFT_SPEED)
          : FixedMath::normalized_vec_times(Fixed::one(), Fixed::zero(), H_AIR_SLASH_SPEED);
  c->apply_force_relative(force.x, force.y);
  return std::nullopt;
}

sim::StateResult HAirSlash::_tick() {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (c && current_tick > 6 && c->is_grounded()) return std::string("Landing");
  return std::nullopt;
}

}  // namespace characters::swordandgun
