/*
 * Runs the shared landing's first frame, then chooses whether this landing's hitboxes scale the
 * combo.
 */
#include "characters/mutant/ShredLandCancel.h"

#include "sim/fighter/Fighter.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::mutant {

sim::StateResult ShredLandCancel::_frame_0() {
  Landing::_frame_0();
  const sim::Fighter* f = fighter();
  const bool unscaled = f && f->combo_count > 0 && _previous_state_name() == UNSCALED_AFTER;
  // Written in both cases, so an unscaled landing does not leave the flag off for the next one.
  for (sim::Hitbox* box : all_hitbox_nodes) box->scale_combo = !unscaled;
  return std::nullopt;
}

}  // namespace characters::mutant
