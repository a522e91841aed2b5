#pragma once
// What the two generic flight states of projectiles share: the fizzle that ends the flight (and the
// projectile), the counting of hits toward num_hits, and the resets of the first tick. DefaultFireball
// and DirProjectileDefault build on it; characters' projectile states build on those.
//
// Rules of ours:
// - A stage width of 0 means the stage has no walls (as for the match), so no wall test fizzles then.
// - A host that is not a BaseProjectile still flies; fizzling disables it like any object.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/Variant.h"
#include "sim/state/ObjectState.h"

namespace sim {

class BaseProjectile;

class ProjectileFlightState : public ObjectState {
  STILLFRAME_NODE(ProjectileFlightState)

  ProjectileFlightState() = default;
  explicit ProjectileFlightState(std::string name) : ObjectState(std::move(name)) {}

  // ---- Exported settings ----
  std::int64_t lifetime = 99999;
  bool clash = true;
  // Counted hits before the fizzle; 0 or less never fizzles by hits.
  std::int64_t num_hits = 1;
  bool fizzle_on_ground = true;

  // ---- Fields ----
  bool hit_something = false;
  std::int64_t hit_something_tick = 0;

  // Frame 0, inside the shared tick: the resets, and the host leaves the ground.
  virtual StateResult _frame_0();
  // Ends the flight: hit_something, the host's disable, the state's hitboxes off, the tick noted.
  virtual void fizzle();

  // The values a clone must agree on beyond the object's own (for the projectile's state hash).
  virtual engine::Array flight_values() const;

 protected:
  // A hit on obj uses up one of num_hits, unless obj is a projectile that does not delete others;
  // reaching exactly 0 fizzles.
  void count_hit(const BaseObj& obj);
  // The fizzle of a contact with the ground or a wall, or of the end of the lifetime: the host's
  // hurtbox shrinks to nothing as well.
  void fizzle_and_drop_hurtbox();
  // The host stands at or beyond a side wall of its stage.
  bool at_wall(std::int64_t x) const;
  static bool is_fighter(const BaseObj& obj);
  BaseProjectile* projectile() const;
};

}  // namespace sim
