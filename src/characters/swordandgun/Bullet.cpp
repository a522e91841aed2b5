#include "characters/swordandgun/Bullet.h"

#include <algorithm>

#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::swordandgun {

using sim::FixedMath;

namespace {

std::int64_t fall_off(std::int64_t value, Fixed distance, Fixed per_pixel, Fixed divisor) {
  const Fixed v = Fixed::from_int(value);
  const Fixed scaled = v - per_pixel * (distance - BulletConstants::MIN_DISTANCE_START_SCALING);
  return FixedMath::round(std::max(scaled, v / divisor));
}

}  // namespace

std::int64_t Bullet::scale_damage(std::int64_t damage) const {
  if (frozen || distance < MIN_DISTANCE_START_SCALING) return damage;
  return fall_off(damage, distance, DAMAGE_FALLOFF_PER_PIXEL, MIN_DAMAGE_DIVISOR);
}

std::int64_t Bullet::scale_hitstun(std::int64_t hitstun) const {
  if (distance < MIN_DISTANCE_START_SCALING) return hitstun;
  return fall_off(hitstun, distance, HITSTUN_FALLOFF_PER_PIXEL, MIN_HITSTUN_DIVISOR);
}

std::uint32_t Bullet::state_hash() const {
  return engine::value_hash(
      engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()), frozen, distance.raw()});
}

sim::StateResult BulletDefault::_frame_0() {
  auto* round = dynamic_cast<Bullet*>(host);
  if (!round) return std::nullopt;
  for (sim::Hitbox* hitbox : all_hitbox_nodes) {
    hitbox->damage = round->scale_damage(hitbox->damage);
    if (hitbox->damage_in_combo >= 0) hitbox->damage_in_combo = round->scale_damage(hitbox->damage_in_combo);
    hitbox->minimum_damage = round->scale_damage(hitbox->minimum_damage);
    hitbox->hitstun_ticks = round->scale_hitstun(hitbox->hitstun_ticks);
  }
  const engine::Variant& spawn = data;
  if (spawn.is_dictionary()) {
    const engine::Variant x = spawn.as_dictionary().get("x");
    const engine::Variant y = spawn.as_dictionary().get("y");
    if (x.is_int() && y.is_int()) round->set_pos(x.as_int(), y.as_int());
  }
  return std::nullopt;
}

sim::StateResult BulletDefault::_frame_5() {
  terminate_hitboxes();
  if (host) host->disable();
  return std::nullopt;
}

}  // namespace characters::swordandgun
