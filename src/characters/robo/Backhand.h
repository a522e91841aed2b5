#pragma once
// The backhand: a lunge at a fixed speed through its active ticks.

#include <string>
#include <utility>

#include "characters/robo/RobotState.h"

namespace characters::robo {

class Backhand : public RobotState {
  STILLFRAME_NODE(Backhand)

  Backhand() = default;
  explicit Backhand(std::string name) : RobotState(std::move(name)) {}

  sim::StateResult _tick() override;
};

}  // namespace characters::robo
