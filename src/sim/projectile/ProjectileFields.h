#pragma once
// Every simulated field of a projectile beyond the object's own. BaseProjectile takes these by value
// when it is copied, so a clone has all of them without a field list to keep in step.

#include <cstdint>

#include "sim/fixed/Fixed.h"

namespace sim {

struct ProjectileFields {
  // ---- Exported settings ----
  bool immunity_susceptible = true;
  bool roll_immunity_susceptible = true;
  bool deletes_other_projectiles = true;
  bool fizzle_on_ceiling = false;
  bool movable = true;
  bool can_be_hit_by_melee = false;
  bool hit_by_self_projectiles = false;
  // Its own fighter's attacks and detect boxes reach it (its own boxes still spare that fighter).
  bool hit_by_own_melee = false;
  bool hit_cancel_on_hit = false;
  bool free_cancel_on_hit = false;
  bool apply_hitlag_when_hit_by_melee = true;
  bool projectile_immune = false;
  Fixed hitlag_modifier = Fixed::one();
  bool hookable = true;

  // ---- Fields ----
  bool got_parried = false;
  bool stopped = false;
  // Ticks since the projectile was disabled; the match counts them.
  std::int64_t disabled_linger = 0;
  // Presentation only: the view's rotation of the sprite and of the particles node.
  Fixed sprite_rotation;
  Fixed particles_rotation;
  // Presentation only: set by the view while a sound it started for this projectile plays.
  bool sounds_playing = false;
};

}  // namespace sim
