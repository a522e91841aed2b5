/*
 * Holds the ending and the hit counting that the flight states share. Contacts, spent hits and an
 * expired lifetime all lead to fizzle, which disables the host and marks the flight as over
 * through hit_something. Subclasses read that flag to stop moving.
 */
#include "sim/projectile/ProjectileFlightState.h"

#include "sim/object/BaseObj.h"
#include "sim/projectile/BaseProjectile.h"

namespace sim {

StateResult ProjectileFlightState::_frame_0() {
  hit_something = false;
  hit_something_tick = 0;
  if (host) host->set_grounded(false);
  return std::nullopt;
}

void ProjectileFlightState::fizzle() {
  // Set before the host's disable, so a hook that runs inside it already sees the flight as over.
  hit_something = true;
  if (host) host->disable();
  terminate_hitboxes();
  hit_something_tick = current_tick;
}

void ProjectileFlightState::fizzle_and_drop_hurtbox() {
  fizzle();
  if (host && host->hurtbox) {
    host->hurtbox->width = 0;
    host->hurtbox->height = 0;
  }
}

void ProjectileFlightState::count_hit(const BaseObj& obj) {
  const auto* other = node_cast<BaseProjectile>(&obj);
  if (other && !other->deletes_other_projectiles) return;
  --num_hits;
  // Tests for exactly 0: a count of 2 fizzles on the second hit, while one that starts at 0 goes
  // to -1 and never matches.
  if (num_hits == 0) fizzle();
}

bool ProjectileFlightState::at_wall(std::int64_t x) const {
  const std::int64_t width = host ? host->stage_width : 0;
  // The width is measured from the centre to each side: at 500, both -500 and 500 touch a wall and
  // 499 does not.
  return width > 0 && (x <= -width || x >= width);
}

bool ProjectileFlightState::is_fighter(const BaseObj& obj) { return obj.is_in_group("Fighter"); }

BaseProjectile* ProjectileFlightState::projectile() const { return node_cast<BaseProjectile>(host); }

engine::Array ProjectileFlightState::flight_values() const {
  return engine::Array{get_name(), hit_something, hit_something_tick, num_hits};
}

}  // namespace sim
