/*
 * Adds a vertical-direction test to the base usability check; zero vertical velocity counts as
 * falling, and moving_up_only wins when both flags are set.
 */
#include "characters/mutant/BeastState.h"

#include "sim/fighter/Fighter.h"

namespace characters::mutant {

bool BeastState::is_usable() const {
  if (!CharacterState::is_usable()) return false;
  if (!moving_up_only && !moving_down_only) return true;
  const sim::Fighter* f = fighter();
  if (!f) return false;
  const bool moving_up = f->get_vel().y < sim::Fixed::zero();
  return moving_up_only ? moving_up : !moving_up;
}

}  // namespace characters::mutant
