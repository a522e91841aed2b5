/*
 * Chooses the upward or forward slash on entry, then launches the fighter on frame 9.
 */
#include "characters/mutant/AcidSlashJ.h"

#include "characters/mutant/Mutant.h"

#include "characters/mutant/MoveData.h"

namespace characters::mutant {

sim::StateResult AcidSlashJ::_enter() {
  if (!up && data.is_dictionary() && data_part(data, "x") == 0) return std::string("AcidSlashJUp");
  return BeastState::_enter();
}

sim::StateResult AcidSlashJ::_frame_9() {
  if (!host) return std::nullopt;
  // Read before move_directly lifts the fighter, which could otherwise turn a grounded slash into
  // an airborne one.
  const Fixed k = host->is_grounded() ? GROUND_MODIFIER : AIR_MODIFIER;
  host->set_vel(host->get_vel().x, Fixed::zero());
  host->move_directly(0, -1);
  host->apply_force_relative((up ? UP_X_FORCE : FORWARD_X_FORCE) * k,
                             (up ? UP_Y_FORCE : FORWARD_Y_FORCE) * k);
  return std::nullopt;
}

}  // namespace characters::mutant
