#pragma once
// A flight of fixed steps per tick, x mirrored by the host's facing: fizzles on the ground, at a wall,
// on its counted hits and when its tick reaches lifetime. With follow_creator it stands on its
// creator's position at the end of each of its ticks instead.
//
// The spawn data may hold "speed_modifier", a whole number added to the non-zero whole-number steps.
// Another kind of value there is an authoring fault: logged, and the plain steps are taken.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/fixed/Fixed.h"
#include "sim/projectile/ProjectileFlightState.h"

namespace sim {

class DefaultFireball : public ProjectileFlightState {
  STILLFRAME_NODE(DefaultFireball)

  DefaultFireball() { lifetime = 999999; }
  explicit DefaultFireball(std::string name) : ProjectileFlightState(std::move(name)) { lifetime = 999999; }

  // ---- Exported settings ----
  std::int64_t move_x = 4;
  std::int64_t move_y = 0;
  // Used instead when either is above 0.
  Fixed move_x_string;
  Fixed move_y_string;
  bool fizzle_on_walls = true;
  // With clash off, hits on fighters still count.
  bool fizzle_on_hit_opponent = false;
  bool follow_creator = false;

  StateResult _tick() override;
  // One tick's step.
  virtual void move();
  void _on_hit_something(BaseObj& obj, ObjectHitbox& hitbox) override;
};

}  // namespace sim
