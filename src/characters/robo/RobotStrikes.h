#pragma once
// Three of the robot's attacks with a rule of their own: the lariat is immune to aerial attacks
// through its spin when the robot has initiative; the saw blade pushes the robot back and down at
// each hit; the side kick skips two ticks and may cancel into itself with initiative. And the fast
// drive cancel, which waits until the turn is 10 frames old.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"

namespace characters::robo {

class Lariat : public RobotState {
  STILLFRAME_NODE(Lariat)

  Lariat() = default;
  explicit Lariat(std::string name) : RobotState(std::move(name)) {}

  sim::StateResult _frame_4();
  sim::StateResult _frame_11();
};

class SawBlade : public RobotState, public AttackConstants {
  STILLFRAME_NODE(SawBlade)

  SawBlade() = default;
  explicit SawBlade(std::string name) : RobotState(std::move(name)) {}

  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

class SideKick : public RobotState {
  STILLFRAME_NODE(SideKick)

  SideKick() = default;
  explicit SideKick(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t CHECK_TICK = 3;
  static constexpr std::int64_t SKIP_TO_TICK = 5;

  sim::StateResult _tick() override;
};

class FastDriveCancel : public RobotState {
  STILLFRAME_NODE(FastDriveCancel)

  FastDriveCancel() = default;
  explicit FastDriveCancel(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t HOLD_TICK = 3;
  static constexpr std::int64_t TURN_FRAMES = 10;

  sim::StateResult _tick() override;
};

}  // namespace characters::robo
