/*
 * On its second tick this move stops the flying gun, sends it straight at the cowboy at
 * REEL_PULL_SPEED and restarts its spin; without a live gun nothing happens.
 */
#include "characters/swordandgun/GunReel.h"

#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/Gun.h"
#include "sim/fixed/FixedMath.h"

namespace characters::swordandgun {

sim::StateResult GunReel::_frame_2() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  auto* gun = c ? dynamic_cast<Gun*>(c->live_object(c->gun_projectile)) : nullptr;
  if (!gun) return std::nullopt;
  // Clearing the old momentum first leaves the pull as the gun's whole motion, whatever the throw
  // gave it.
  gun->reset_momentum();
  const engine::Vector2i from = gun->get_pos();
  const engine::Vector2i to = c->get_pos();
  const sim::FixedVec2 force = sim::FixedMath::normalized_vec_times(
      Fixed::from_int(to.x - from.x), Fixed::from_int(to.y - from.y), REEL_PULL_SPEED);
  gun->apply_force(force.x, force.y);
  gun->reset_hitbox();
  return std::nullopt;
}

bool GunReel::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  return c && !c->has_gun && CharacterState::is_usable();
}

}  // namespace characters::swordandgun
