/*
 * Allows the move only when no bomb is live and the last turn had no bloom, then launches the new
 * bomb along the aim. Storing the bomb's name on the mutant lets later code find it again.
 */
#include "characters/mutant/GasBombState.h"

#include <algorithm>

#include "characters/mutant/Mutant.h"
#include "sim/states/MoveDataPart.h"

namespace characters::mutant {

bool GasBombState::is_usable() const {
  const auto* m = dynamic_cast<const Mutant*>(fighter());
  // Without a mutant owner the move is unusable, as neither condition could be checked.
  return m && !m->gas_bomb_live() && !m->bloomed_last_turn && BeastState::is_usable();
}

void GasBombState::process_projectile(sim::BaseObj& projectile) {
  auto* m = dynamic_cast<Mutant*>(fighter());
  if (!m) return;
  projectile.set_grounded(false);
  const sim::FixedVec2 force = xy_to_dir(Fixed::from_int(sim::data_part(data, "x")),
                                         Fixed::from_int(sim::data_part(data, "y")), FORCE);
  // The aim is forward-relative, as the data panel draws it.
  projectile.apply_force(force.x * Fixed::from_int(m->get_facing_int()), force.y);
  m->gas_bomb_projectile = projectile.obj_name;
}

}  // namespace characters::mutant
