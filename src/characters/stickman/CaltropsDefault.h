#pragma once
// The caltrop's flight: its physics from the scene; on the ground it hits low and cannot be parried
// as a projectile, in the air it hits mid and can; it is spent on hitting the opponent.

#include <string>
#include <utility>

#include "sim/projectile/DefaultFireball.h"

namespace characters::stickman {

class CaltropsDefault : public sim::DefaultFireball {
  STILLFRAME_NODE(CaltropsDefault)

  CaltropsDefault() = default;
  explicit CaltropsDefault(std::string name) : DefaultFireball(std::move(name)) {}

  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

}  // namespace characters::stickman
