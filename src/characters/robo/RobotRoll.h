#pragma once
// The robot's roll: the shared roll, during which no flight goes on.

#include <string>
#include <utility>

#include "sim/states/RollDodge.h"

namespace characters::robo {

class RobotRoll : public sim::RollDodge {
  STILLFRAME_NODE(RobotRoll)

  RobotRoll() = default;
  explicit RobotRoll(std::string name) : RollDodge(std::move(name)) {}

  bool can_fly = false;
};

}  // namespace characters::robo
