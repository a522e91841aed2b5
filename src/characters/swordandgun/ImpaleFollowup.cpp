/*
 * Sets the throw's motion and its change of invulnerability; momentum is cleared only when it
 * starts in the air, so a grounded thrower keeps his.
 */
#include "characters/swordandgun/ImpaleFollowup.h"

#include "sim/fighter/Fighter.h"

namespace characters::swordandgun {

sim::StateResult ImpaleFollowup::_frame_0() {
  if (sim::Fighter* f = fighter(); f && !f->is_grounded()) f->reset_momentum();
  return std::nullopt;
}

sim::StateResult ImpaleFollowup::_frame_27() {
  if (sim::Fighter* f = fighter()) {
    f->end_invulnerability();
    f->start_projectile_invulnerability();
  }
  return std::nullopt;
}

sim::StateResult ImpaleFollowup::_tick() {
  if (sim::Fighter* f = fighter(); f && current_tick > 18) f->apply_grav();
  return std::nullopt;
}

}  // namespace characters::swordandgun
