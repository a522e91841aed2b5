/*
 * Fixes the lunge's force on frame 0 and applies it on frame 10, so a neutral juke counts only as
 * the move starts.
 */
#include "characters/mutant/AcidSlashH.h"

#include "characters/mutant/Mutant.h"

namespace characters::mutant {

sim::StateResult AcidSlashH::_frame_0() {
  const auto* m = dynamic_cast<const Mutant*>(fighter());
  force = m && m->is_neutral_juke() ? Fixed::zero() : FORCE_SPEED;
  return std::nullopt;
}

sim::StateResult AcidSlashH::_frame_10() {
  if (host) host->apply_force_relative(force, Fixed::zero());
  return std::nullopt;
}

}  // namespace characters::mutant
