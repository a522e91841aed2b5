/*
 * Applies gravity, then forces, and then tests for the landing.
 */
#include "sim/states/Fall.h"

#include "sim/fighter/Fighter.h"

namespace sim {

StateResult Fall::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->apply_grav();
  f->apply_forces();
  // After any other state, tick 4 is the first that can land.
  const bool may_land = current_tick > MIN_LANDING_TICK || _previous_state_name() == FALL;
  if (may_land && f->is_grounded()) return std::string("Landing");
  return std::nullopt;
}

}  // namespace sim
