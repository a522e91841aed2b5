/*
 * Spawns a particle effect on frame 10 and otherwise lets only friction and the forces already on
 * the host move it, with no gravity applied here.
 */
#include "characters/stickman/Stomp.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult Stomp::_frame_10() {
  host->spawn_particle_effect_relative("res://characters/stickman/StompEffect",
                                       {Fixed::from_int(36), Fixed::zero()});
  return std::nullopt;
}

sim::StateResult Stomp::_tick() {
  host->apply_fric();
  host->apply_forces();
  return std::nullopt;
}

}  // namespace characters::stickman
