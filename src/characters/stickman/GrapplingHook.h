#pragma once
// The grappling hook: flies under its own gravity until it locks to the ground, a wall or an object
// ("Locked"), then holds there until its time runs out. Its name in the ninja's
// grappling_hook_projectile marks it as out; disabling it clears that.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/projectile/BaseProjectile.h"

namespace characters::stickman {

class GrapplingHook : public sim::BaseProjectile, public GrapplingHookConstants {
  STILLFRAME_NODE(GrapplingHook)

  GrapplingHook() = default;
  explicit GrapplingHook(std::string name) : BaseProjectile(std::move(name)) {}

  std::string attached_to;  // object name; empty for terrain or none
  bool is_locked = false;
  std::int64_t start_y = 0;

  // Locks to the object, or to terrain for null.
  void lock(sim::BaseObj* object);
  // Back to flight.
  void unlock();
  void disable() override;
  void on_got_parried() override;
  void tick() override;
  void _on_hit_something(sim::BaseObj& object, sim::ObjectHitbox& hitbox) override;
  std::uint32_t state_hash() const override;
};

}  // namespace characters::stickman
