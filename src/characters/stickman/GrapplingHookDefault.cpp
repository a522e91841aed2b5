/*
 * Flies the hook one tick, then looks for something to hold. Movement and the ground update come
 * before the tests, so they see the new position. Terrain sets the lock without a target, and a
 * later object match fills the target in.
 */
#include "characters/stickman/GrapplingHookDefault.h"

#include <cstdlib>

#include "characters/stickman/GrapplingHook.h"
#include "characters/stickman/HookAim.h"
#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/MatchContext.h"

namespace characters::stickman {

sim::StateResult GrapplingHookDefault::_frame_0() {
  if (host) host->play_sound("HookSound");
  return std::nullopt;
}

sim::StateResult GrapplingHookDefault::_tick() {
  auto* hook = dynamic_cast<GrapplingHook*>(host);
  if (!hook || hook->disabled) return std::nullopt;
  aim_at_owner(*hook);
  hook->apply_grav_custom(hook->gravity, FALL_CAP);
  hook->apply_forces_no_limit();
  hook->update_grounded();
  const engine::Vector2i pos = hook->get_pos();
  // Walls lie half the stage width from the centre: with width 1000 and x at -480, the gap is 20.
  // A width of 0 turns the wall test off.
  bool lock = hook->is_grounded() ||
              (hook->stage_width > 0 && hook->stage_width / 2 - std::llabs(pos.x) < WALL_LOCK_DISTANCE);
  sim::BaseObj* target = nullptr;
  sim::MatchContext* match = hook->match();
  sim::BaseObj* owner = hook->get_fighter();
  if (match) {
    const engine::Vector2i centre = hook->get_hurtbox_center();
    for (sim::BaseObj* obj : match->objects()) {
      if (!obj || obj == hook || obj == owner || obj->disabled) continue;
      const auto* projectile = dynamic_cast<const sim::BaseProjectile*>(obj);
      // Projectiles can opt out through hookable; other objects have no such test.
      if (projectile && !projectile->hookable) continue;
      // The reach depends on the target: fighters and hooks thrown by a Ninja have their own
      // distances, the rest use this one.
      Fixed reach = LOCK_DISTANCE;
      if (dynamic_cast<const sim::Fighter*>(obj)) {
        reach = CHARACTER_LOCK_DISTANCE;
      } else if (dynamic_cast<const GrapplingHook*>(obj) && obj->id != hook->id &&
                 dynamic_cast<const Ninja*>(obj->get_fighter())) {
        reach = HOOK_VS_HOOK_LOCK_DISTANCE;
      }
      const engine::Vector2i other = obj->get_hurtbox_center();
      if (sim::FixedMath::vec_dist(Fixed::from_int(centre.x), Fixed::from_int(centre.y),
                                   Fixed::from_int(other.x), Fixed::from_int(other.y)) < reach) {
        target = obj;
        lock = true;
        // The first match in the match's object order wins, even if a later one is nearer.
        break;
      }
    }
  }
  // A null target here means terrain.
  if (lock) hook->lock(target);
  return std::nullopt;
}

}  // namespace characters::stickman
