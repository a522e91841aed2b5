#pragma once
// The robot's ground movement: the propel dash (flames, a slippery floor for a while, a push along
// the facing), the step (a lagging, heavy stride that beats backdashes unless reversed) and the
// return that steps back from it.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"

namespace characters::robo {

class Propel : public RobotState, public MoveStateConstants {
  STILLFRAME_NODE(Propel)

  Propel() = default;
  explicit Propel(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t PUSH_AFTER_TICK = 3;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  void _exit() override;
  sim::StateResult _frame_0();
};

class Step : public RobotState, public MoveStateConstants {
  STILLFRAME_NODE(Step)

  Step() = default;
  explicit Step(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t HOLD_TICK = 1;
  static constexpr std::int64_t BUMP_AMOUNT = 10;
  static constexpr std::int64_t BUMP_SIXTIETHS = 6;

  bool charged = false;
  std::int64_t startup_lag = 0;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_5();
  sim::StateResult _frame_6();
  sim::StateResult _frame_8();
  sim::StateResult _frame_9();

 private:
  void set_hold_flags(bool on);
};

class Return : public RobotState {
  STILLFRAME_NODE(Return)

  Return() = default;
  explicit Return(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t BACK = 12;

  sim::StateResult _tick() override;
  sim::StateResult _frame_3();
};

}  // namespace characters::robo
