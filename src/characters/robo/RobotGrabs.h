#pragma once
// The robot's grabs and throws beyond the command grab: the disembowel grab (its boxes lead to the
// followup or, reversed, to the slam), the corner carry (the robot flies the opponent into the wall
// and lets go 64 px from it), the earthquake throw (no ground pound's last hit for the rest of the
// combo), the air forward throw, and the overflow grab and its followup.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"
#include "sim/states/ThrowState.h"

namespace characters::robo {

class DisembowelGrab : public RobotState {
  STILLFRAME_NODE(DisembowelGrab)

  DisembowelGrab() = default;
  explicit DisembowelGrab(std::string name) : RobotState(std::move(name)) {}

  static constexpr const char* FOLLOWUP = "DisembowelGrabFollowup";
  static constexpr const char* SLAM = "TryCatchGroundSlam";

  sim::StateResult _frame_0();
};

class CornerCarryGrab : public RobotState, public AttackConstants {
  STILLFRAME_NODE(CornerCarryGrab)

  CornerCarryGrab() = default;
  explicit CornerCarryGrab(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t REVERSED_SADNESS = 25;
  static constexpr std::int64_t CLICK_EVERY = 5;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  void _exit() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_15();
  sim::StateResult _frame_16();
};

class CornerCarryHold : public sim::ThrowState, public AttackConstants {
  STILLFRAME_NODE(CornerCarryHold)

  CornerCarryHold() = default;
  explicit CornerCarryHold(std::string name) : ThrowState(std::move(name)) {}

  static constexpr const char* RELEASE = "CornerCarryRelease";
  static constexpr std::int64_t CLICK_EVERY = 5;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  void _exit() override;
};

class EarthquakeThrow : public sim::ThrowState {
  STILLFRAME_NODE(EarthquakeThrow)

  EarthquakeThrow() = default;
  explicit EarthquakeThrow(std::string name) : ThrowState(std::move(name)) {}

  sim::StateResult _frame_0();
};

class AirForwardThrow : public sim::ThrowState {
  STILLFRAME_NODE(AirForwardThrow)

  AirForwardThrow() = default;
  explicit AirForwardThrow(std::string name) : ThrowState(std::move(name)) {}

  sim::StateResult _enter() override;
};

class OverflowGrab : public RobotState {
  STILLFRAME_NODE(OverflowGrab)

  OverflowGrab() = default;
  explicit OverflowGrab(std::string name) : RobotState(std::move(name)) {}

  sim::StateResult _frame_0();
  sim::StateResult _frame_8();
};

class OverflowFollowup : public sim::ThrowState {
  STILLFRAME_NODE(OverflowFollowup)

  OverflowFollowup() = default;
  explicit OverflowFollowup(std::string name) : ThrowState(std::move(name)) {}

  static constexpr std::int64_t SPIN_TICK_1 = 15;
  static constexpr std::int64_t SPIN_TICK_2 = 21;

  sim::StateResult _tick() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_5();
  sim::StateResult _frame_31();
};

}  // namespace characters::robo
