/*
 * Sets the velocity outright on ticks 5 to 11, so nothing builds up and vertical speed stays 0.
 */
#include "characters/robo/Backhand.h"
#include "sim/object/BaseObj.h"

#include "characters/robo/RobotConstants.h"

namespace characters::robo {

sim::StateResult Backhand::_tick() {
  if (host && current_tick > 4 && current_tick < 12)
    host->set_vel(RobotStateConstants::BACKHAND_SPEED * host->get_facing_int(), 0);
  return std::nullopt;
}

}  // namespace characters::robo
