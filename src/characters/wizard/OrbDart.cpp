/*
 * Lets darts act on their makers: a blocked orb dart passes the block to its orb while that orb is
 * still active, and a magic dart that hits a fighter credits its own fighter before the normal hit
 * handling.
 */
#include "characters/wizard/OrbDart.h"

#include "characters/wizard/Orb.h"
#include "characters/wizard/WizardState.h"
#include "sim/fighter/Fighter.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::wizard {

void OrbDart::on_got_push_blocked() {
  if (auto* o = dynamic_cast<Orb*>(creator()); o && !o->disabled) o->on_got_push_blocked();
}

sim::StateResult OrbDartDefault::_frame_0() {
  DirProjectileDefault::_frame_0();
  const sim::FixedVec2 dir = data_dir();
  const Fixed facing = Fixed::from_int(host ? host->get_facing_int() : 1);
  if (sim::Hitbox* hitbox = hitbox_at(*this, 0)) {
    // The horizontal direction is stored relative to facing: flying left (-1) while facing left
    // (-1) gives 1.
    hitbox->dir_x = dir.x * facing;
    hitbox->dir_y = dir.y;
  }
  return std::nullopt;
}

void MagicDartDefault::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  if (obj.is_in_group("Fighter") && host) {
    if (auto* fighter = dynamic_cast<sim::Fighter*>(host->get_fighter())) fighter->gain_free_cancel();
  }
  DirProjectileDefault::_on_hit_something(obj, hitbox);
}

}  // namespace characters::wizard
