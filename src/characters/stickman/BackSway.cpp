/*
 * Moves the fighter with a steady force against friction, and opens an invulnerability window that
 * depends on initiative.
 */
#include "characters/stickman/BackSway.h"

#include "sim/fighter/Fighter.h"

namespace characters::stickman {

sim::StateResult BackSway::_enter() {
  // An airborne start keeps its momentum.
  if (host->is_grounded()) host->reset_momentum();
  return std::nullopt;
}

sim::StateResult BackSway::_frame_2() {
  if (const auto* f = fighter(); f && f->initiative) host->start_invulnerability();
  return std::nullopt;
}

sim::StateResult BackSway::_frame_9() {
  host->end_invulnerability();
  return std::nullopt;
}

sim::StateResult BackSway::_tick() {
  // The force goes in before friction and movement, so it counts in the same tick.
  host->apply_force_relative(FORWARD_FORCE, Fixed::zero());
  host->apply_fric();
  host->apply_forces();
  return std::nullopt;
}

}  // namespace characters::stickman
