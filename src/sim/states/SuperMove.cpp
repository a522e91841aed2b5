/*
 * Gates a move on the fighter's super bars and charges them at frame 0.
 */
#include "sim/states/SuperMove.h"

#include "sim/fighter/Fighter.h"

namespace sim {

SuperCost SuperMove::super_cost() const {
  return {super_level, supers_used, super_freeze_ticks, super_effect, scale_combo_meter, force_super_effect};
}

StateResult SuperMove::_frame_0_shared() {
  if (Fighter* f = fighter()) run_super_bookkeeping(*f, super_cost());
  return std::nullopt;
}

bool SuperMove::is_usable() const {
  const Fighter* f = fighter();
  // The gate is super_level, not what is spent: with level 2 and supers_used 1, the fighter needs
  // two bars and loses one.
  return f && CharacterState::is_usable() && f->supers_available >= super_level;
}

}  // namespace sim
