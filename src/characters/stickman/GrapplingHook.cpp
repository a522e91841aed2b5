/*
 * Keeps the hook's state machine, its lock fields and the owner's record of it in step. Hits lock
 * it, while a parry or climbing too high disables it.
 */
#include "characters/stickman/GrapplingHook.h"

#include "characters/stickman/Ninja.h"
#include "engine/ValueHash.h"

namespace characters::stickman {

void GrapplingHook::lock(sim::BaseObj* object) {
  if (state_machine) change_state("Locked");
  // Holds the object's name, not a pointer, so it can go into state_hash as plain data.
  attached_to = object ? object->obj_name : std::string();
  is_locked = true;
}

void GrapplingHook::unlock() {
  if (state_machine) change_state("Default");
  is_locked = false;
  attached_to.clear();
}

void GrapplingHook::disable() {
  // A second call does nothing, so the sound is not repeated.
  if (disabled) return;
  BaseProjectile::disable();
  play_sound("DetachSound");
  // Clears the record only if it still names this hook, leaving another hook's name alone.
  if (Ninja* owner = ninja_owner(*this); owner && owner->grappling_hook_projectile == obj_name)
    owner->grappling_hook_projectile.clear();
}

void GrapplingHook::on_got_parried() {
  BaseProjectile::on_got_parried();
  disable();
}

void GrapplingHook::tick() {
  BaseProjectile::tick();
  // Up is negative y: with start_y at 0 the hook goes once y is below -MAX_HEIGHT.
  if (!disabled && get_pos().y < start_y - MAX_HEIGHT) disable();
}

void GrapplingHook::_on_hit_something(sim::BaseObj& object, sim::ObjectHitbox& hitbox) {
  BaseProjectile::_on_hit_something(object, hitbox);
  // The base handler may have disabled the hook, which must then not lock.
  if (!disabled) lock(&object);
}

std::uint32_t GrapplingHook::state_hash() const {
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()),
                                          attached_to, is_locked, start_y});
}

}  // namespace characters::stickman
