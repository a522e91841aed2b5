/*
 * Spawns the gun on one tick and launches it on the next. The first step stores the gun's name in
 * gun_projectile and clears has_gun; the second finds the gun by that name, so it depends on the
 * first having run.
 */
#include "characters/swordandgun/GunThrow.h"

#include <algorithm>

#include "characters/swordandgun/Cowboy.h"
#include "sim/fixed/FixedMath.h"

namespace characters::swordandgun {

sim::StateResult GunThrow::_frame_7() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c || !c->has_gun) return std::nullopt;
  sim::BaseObj* gun = c->spawn_object(GUN_SCENE, projectile_pos_x, projectile_pos_y);
  if (!gun) return std::nullopt;
  c->gun_projectile = gun->obj_name;
  c->has_gun = false;
  if (c->is_grounded()) c->apply_force_relative(7, 0);
  return std::nullopt;
}

sim::StateResult GunThrow::_frame_8() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  sim::BaseObj* gun = c ? c->live_object(c->gun_projectile) : nullptr;
  if (!gun) return std::nullopt;
  std::int64_t y = 0;
  if (data.is_dictionary() && data.as_dictionary().get("y").is_int())
    y = std::clamp<std::int64_t>(data.as_dictionary().get("y").as_int(), -100, 100);
  // Negative y is up, so 0.15 tilts the throw upward; normalizing (1, height) means the height
  // changes the angle, not the speed.
  const Fixed height = xy_to_dir(Fixed::zero(), Fixed::from_int(y)).y - Fixed::from_text("0.15");
  const sim::FixedVec2 force = sim::FixedMath::normalized_vec_times(Fixed::one(), height, THROW_SPEED);
  gun->apply_force_relative(force.x, force.y);
  return std::nullopt;
}

bool GunThrow::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  return c && c->has_gun && CharacterState::is_usable();
}

}  // namespace characters::swordandgun
