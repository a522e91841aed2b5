/*
 * Lets the idle state handle the hit first; only then, and only when the object hit is a fighter,
 * moves the host.
 */
#include "characters/stickman/GroundedSweep.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

void GroundedSweep::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  Idle::_on_hit_something(obj, hitbox);
  if (dynamic_cast<sim::Fighter*>(&obj)) host->move_directly_relative(std::int64_t{16}, std::int64_t{0});
}

}  // namespace characters::stickman
