/*
 * Lifts the cowboy on frame 7 and applies gravity from tick 7 on; an airborne lift spends
 * up_swipe_momentum.
 */
#include "characters/swordandgun/UpwardSwipe.h"

#include "characters/swordandgun/Cowboy.h"

namespace characters::swordandgun {

sim::StateResult UpwardSwipe::_frame_7() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  // Vertical speed is cleared even when no lift follows, so a lift never adds to an earlier rise
  // or fall.
  c->set_vel(c->get_vel().x, Fixed::zero());
  const bool grounded = c->is_grounded();
  if (grounded || c->up_swipe_momentum) {
    c->apply_force_relative(Fixed::zero(), grounded ? GROUNDED_LIFT : AERIAL_LIFT);
    if (!grounded) c->up_swipe_momentum = false;
  }
  return std::nullopt;
}

sim::StateResult UpwardSwipe::_tick() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  c->update_grounded();
  if (current_tick > 6) c->apply_grav();
  return std::nullopt;
}

}  // namespace characters::swordandgun
