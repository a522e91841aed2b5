#pragma once
// The grounded sweep: the idle behaviour, and a hit on a fighter carries the ninja 16 units on.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/Idle.h"

namespace characters::stickman {

class GroundedSweep : public sim::Idle {
  STILLFRAME_NODE(GroundedSweep)

  GroundedSweep() = default;
  explicit GroundedSweep(std::string name) : Idle(std::move(name)) {}

  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

}  // namespace characters::stickman
