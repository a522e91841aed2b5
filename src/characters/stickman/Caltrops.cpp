/*
 * Sorts an incoming hit into ignored, destroying or launching, and passes just the launching ones
 * on to the base projectile.
 */
#include "characters/stickman/Caltrops.h"

#include "characters/stickman/Ninja.h"
#include "sim/object/HitboxData.h"

namespace characters::stickman {

void Caltrops::hit_by(const sim::HitboxData& record) {
  if (record.throw_) return;
  sim::BaseObj* hitter = obj_from_name(record.host);
  auto* fighter = dynamic_cast<sim::Fighter*>(hitter);
  const bool own = record.id == id;
  // Hits by anything that is not a fighter skip these tests and go on to launch the caltrop.
  if (fighter && !own) {
    // Checked first, so a hit carrying both marks is ignored.
    if (record.misc_data.find("IgnoreCaltrops") != std::string::npos) return;
    if (record.misc_data.find("LaunchCaltrops") == std::string::npos) {
      disable();
      return;
    }
  }
  if (fighter) fighter->projectile_free_cancel();
  sim::FixedVec2 force = get_knockback_force(record);
  if (own) {
    if (const Ninja* owner = ninja_owner(*this)) {
      // Integer division weakens the steering, more so vertically: a current_di of (50, 50) adds
      // 10 to x and 2 to y.
      force.x += sim::Fixed::from_int(owner->current_di.x.to_int_trunc() / 5);
      force.y += sim::Fixed::from_int(owner->current_di.y.to_int_trunc() / 20);
    }
  }
  apply_force(force.x, force.y);
  BaseProjectile::hit_by(record);
}

void Caltrops::on_got_parried() {
  BaseProjectile::on_got_parried();
  disable();
}

}  // namespace characters::stickman
