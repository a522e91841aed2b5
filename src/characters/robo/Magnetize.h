#pragma once
// The magnet move: starts the robot's magnet; offered only with a grenade out and no magnet running.

#include <string>
#include <utility>

#include "characters/robo/RobotState.h"

namespace characters::robo {

class Magnetize : public RobotState {
  STILLFRAME_NODE(Magnetize)

  Magnetize() = default;
  explicit Magnetize(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t COMBO_INTERRUPT_TICK = 7;

  sim::StateResult _frame_0();
  sim::StateResult _tick() override;
  bool is_usable() const override;
};

}  // namespace characters::robo
