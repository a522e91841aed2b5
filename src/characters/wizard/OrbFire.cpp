/*
 * Copies the orb's position before the base tick, so that tick works from the orb's current place;
 * once the orb is gone or disabled, the fire keeps its last position and ignores push blocks.
 */
#include "characters/wizard/OrbFire.h"

#include "characters/wizard/Orb.h"

namespace characters::wizard {

Orb* OrbFire::orb() const { return dynamic_cast<Orb*>(creator()); }

void OrbFire::tick() {
  if (Orb* o = orb(); o && !o->disabled) {
    const engine::Vector2i pos = o->get_pos();
    set_pos(pos.x, pos.y);
  }
  BaseProjectile::tick();
}

void OrbFire::on_got_push_blocked() {
  if (Orb* o = orb(); o && !o->disabled) o->reverse_fire_direction();
}

sim::StateResult OrbFireDefault::_enter() {
  if (host) host->play_sound("Fire");
  return std::nullopt;
}

}  // namespace characters::wizard
