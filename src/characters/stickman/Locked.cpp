/*
 * Follows the caught object each tick, tells a lost object from one never found by was_attached,
 * and disables the hook when its time is up.
 */
#include "characters/stickman/Locked.h"

#include "characters/stickman/GrapplingHook.h"
#include "characters/stickman/HookAim.h"

namespace characters::stickman {

sim::StateResult Locked::_enter() {
  was_attached = false;
  if (host) host->reset_momentum();
  return std::nullopt;
}

sim::StateResult Locked::_tick() {
  auto* hook = dynamic_cast<GrapplingHook*>(host);
  if (!hook || hook->disabled) return std::nullopt;
  aim_at_owner(*hook);
  const bool attached = !hook->attached_to.empty();
  if (attached) {
    if (sim::BaseObj* obj = hook->obj_from_name(hook->attached_to)) {
      const engine::Vector2i centre = obj->get_hurtbox_center();
      hook->set_pos(centre.x, centre.y);
      was_attached = true;
    } else if (was_attached) {
      hook->unlock();
      return std::nullopt;
    }
  }
  // The test is strict: tick 121 ends a hook with an attached name, tick 91 one without.
  if (current_tick > (attached ? MAX_LOCK_TIME : MAX_LOCK_TIME_TERRAIN)) hook->disable();
  return std::nullopt;
}

}  // namespace characters::stickman
