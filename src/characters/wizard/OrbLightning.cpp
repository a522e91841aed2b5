/*
 * Sets a bolt's damage from the orb's lock when the bolt enters its state, and passes push blocks
 * on to the orb while it is active.
 */
#include "characters/wizard/OrbLightning.h"

#include <algorithm>

#include "characters/wizard/Orb.h"
#include "characters/wizard/WizardState.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::wizard {

Orb* OrbLightning::orb() const { return dynamic_cast<Orb*>(creator()); }

void OrbLightning::on_got_push_blocked() {
  if (Orb* o = orb(); o && !o->disabled) o->on_got_push_blocked();
}

std::int64_t OrbLightning::visible_height(std::int64_t spawn_y) {
  // Heights are negative y: -60 shows 60, -200 is capped at 134, and 5, below the floor, gives 0.
  return std::clamp<std::int64_t>(-spawn_y, 0, MAX_HEIGHT);
}

sim::StateResult LightningDefault::_enter() {
  const auto* bolt = dynamic_cast<const OrbLightning*>(host);
  const Orb* o = bolt ? bolt->orb() : nullptr;
  // Read once on entry, so locking or unlocking later does not change this bolt.
  const std::int64_t damage = o && !o->disabled && o->locked ? LOCKED_DAMAGE : UNLOCKED_DAMAGE;
  if (sim::Hitbox* hitbox = hitbox_at(*this, 0)) {
    hitbox->damage = damage;
    hitbox->damage_in_combo = damage;
  }
  return std::nullopt;
}

void LightningDefault::_exit() {
  if (host) host->disable();
}

}  // namespace characters::wizard
