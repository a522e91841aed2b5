/*
 * Decides on frame 0 whether to step and applies the force on frame 2. The decision is made afresh
 * each use, so an earlier use's result does not linger.
 */
#include "characters/swordandgun/BackSlash.h"

#include "sim/fighter/Fighter.h"

namespace characters::swordandgun {

sim::StateResult BackSlash::_frame_0() {
  const sim::Fighter* f = fighter();
  const sim::StateInterface* previous = f ? f->previous_state() : nullptr;
  move = !(previous && previous->get_name() == "ImpaleTeleport" && f->reverse_state);
  return std::nullopt;
}

sim::StateResult BackSlash::_frame_2() {
  if (sim::Fighter* f = fighter(); f && move) f->apply_force_relative(BACK_SLASH_SPEED, Fixed::zero());
  return std::nullopt;
}

}  // namespace characters::swordandgun
