/*
 * Spawns the caltrops from one point and spreads them with a different horizontal force each.
 */
#include "characters/stickman/CaltropsState.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult CaltropsState::_frame_6() {
  for (std::size_t i = 0; i < 3; ++i) {
    if (sim::BaseObj* caltrop = host->spawn_object(CALTROPS_SCENE, OBJ_POS_X, OBJ_POS_Y))
      caltrop->apply_force(HORIZ_FORCES[i] * Fixed::from_int(host->get_facing_int()), VERTICAL_FORCE);
  }
  return std::nullopt;
}

sim::StateResult CaltropsState::_frame_12() {
  interruptible_on_opponent_turn = true;
  return std::nullopt;
}

}  // namespace characters::stickman
