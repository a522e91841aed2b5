/*
 * The air variant hops at tick 0 and the grounded one after a short hold; both then plunge once
 * moving_down is set. The hold works by _tick rewinding current_tick while grounded_frames counts
 * down, so the later frame hooks are delayed with it.
 */
#include "characters/swordandgun/DownwardCleave.h"

#include "characters/swordandgun/Cowboy.h"
#include "sim/fixed/FixedMath.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

sim::StateResult DownwardCleave::_enter() {
  grounded_frames = 0;
  moving_down = false;
  if (const Cowboy* c = dynamic_cast<Cowboy*>(fighter()); c && !grounded && c->is_grounded()) grounded = true;
  return std::nullopt;
}

void DownwardCleave::hop() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return;
  const FixedVec2 vel = c->get_vel();
  // Down is positive, so only falling speed is cancelled; a rise already under way is kept and
  // adds to the hop.
  if (vel.y > Fixed::zero()) c->set_vel(vel.x, Fixed::zero());
  c->move_directly(0, -CLEAVE_HOP);
  // Normalizing makes jump_speed the length of the whole push: at 3, about 1.34 forward and 2.68
  // up.
  const FixedVec2 force = FixedMath::normalized_vec_times(Fixed::from_text("0.5"), -Fixed::one(), jump_speed);
  c->apply_force_relative(force.x, force.y);
}

sim::StateResult DownwardCleave::_frame_0() {
  if (grounded) {
    grounded_frames = 2;
    return std::nullopt;
  }
  hop();
  if (const Cowboy* c = dynamic_cast<Cowboy*>(fighter()); c && !c->is_grounded()) entered_in_air = true;
  return std::nullopt;
}

sim::StateResult DownwardCleave::_frame_1() {
  // Tick 1 can come round while the hold is still running; the counter test lets only the pass
  // after it reaches 0 hop.
  if (grounded && grounded_frames <= 0) hop();
  return std::nullopt;
}

sim::StateResult DownwardCleave::_frame_9() {
  if (!grounded) moving_down = true;
  return std::nullopt;
}

sim::StateResult DownwardCleave::_frame_11() {
  if (grounded) moving_down = true;
  return std::nullopt;
}

sim::StateResult DownwardCleave::_tick() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  // From 2 the counter goes to 1 and then 0, rewinding the state each time.
  if (grounded_frames > 0) {
    current_tick = 0;
    --grounded_frames;
  }
  if (moving_down) {
    c->apply_force(Fixed::zero(), CLEAVE_PLUNGE_FORCE);
    c->move_directly(0, CLEAVE_PLUNGE_MOVE);
  }
  c->apply_grav();
  return std::nullopt;
}

}  // namespace characters::swordandgun
