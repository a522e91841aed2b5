/*
 * Updates the hit height and parry window after the base flight has run, so they follow the
 * caltrop's latest ground contact.
 */
#include "characters/stickman/CaltropsDefault.h"

#include "sim/hitbox/Hitbox.h"
#include "sim/object/BaseObj.h"

namespace characters::stickman {

sim::StateResult CaltropsDefault::_tick() {
  if (!host || host->disabled) return std::nullopt;
  DefaultFireball::_tick();
  const bool grounded = host->is_grounded();
  for (sim::Hitbox* hitbox : all_hitbox_nodes)
    hitbox->hit_height = grounded ? sim::HitHeight::Low : sim::HitHeight::Mid;
  host->has_projectile_parry_window = !grounded;
  return std::nullopt;
}

void CaltropsDefault::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  DefaultFireball::_on_hit_something(obj, hitbox);
  // The base handles the hit before the caltrop is disabled; hitting something other than the
  // opponent does not spend it here.
  if (host && &obj == host->get_opponent()) host->disable();
}

}  // namespace characters::stickman
