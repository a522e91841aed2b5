/*
 * After the base handles the hit, disables the kunai if the hitbox's host name resolves to a
 * fighter.
 */
#include "characters/stickman/Kunai.h"

#include "sim/fighter/Fighter.h"
#include "sim/object/HitboxData.h"

namespace characters::stickman {

void Kunai::hit_by(const sim::HitboxData& record) {
  BaseProjectile::hit_by(record);
  if (dynamic_cast<const sim::Fighter*>(obj_from_name(record.host))) disable();
}

}  // namespace characters::stickman
