/*
 * Sets the sprite's angle from the vector between the hook's position and the owner's hurtbox
 * centre; with no owner the last angle stays.
 */
#include "characters/stickman/HookAim.h"

#include "characters/stickman/GrapplingHook.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

void aim_at_owner(GrapplingHook& hook) {
  const sim::BaseObj* owner = hook.get_fighter();
  if (!owner) return;
  const engine::Vector2i from = hook.get_pos();
  const engine::Vector2i to = owner->get_hurtbox_center();
  hook.sprite_rotation =
      sim::FixedMath::vec_to_angle(Fixed::from_int(to.x - from.x), Fixed::from_int(to.y - from.y));
}

}  // namespace characters::stickman
