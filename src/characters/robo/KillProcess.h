#pragma once
// The kill process, the robot's all-bars air grab super: the grab (AirGrabSuper) spends every bar it
// has and sets the super's level from them; the spin (KillProcessSpin) falls with the opponent; the
// landing (KillProcessLanding) hits by the level and installs hyper armor for the next armor.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"
#include "sim/states/ThrowState.h"

namespace characters::robo {

class AirGrabSuper : public RobotState, public AttackConstants {
  STILLFRAME_NODE(AirGrabSuper)

  AirGrabSuper() = default;
  explicit AirGrabSuper(std::string name) : RobotState(std::move(name)) {}

  // The level for `bars` available bars, in a combo or not.
  static std::int64_t level_for(std::int64_t bars, bool in_combo);

  sim::StateResult _enter_shared() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_1();
  sim::StateResult _frame_9();
  sim::StateResult _frame_14();
};

class KillProcessSpin : public sim::ThrowState, public AttackConstants {
  STILLFRAME_NODE(KillProcessSpin)

  KillProcessSpin() = default;
  explicit KillProcessSpin(std::string name) : ThrowState(std::move(name)) {}

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  void _exit() override;
};

class KillProcessLanding : public RobotState, public AttackConstants {
  STILLFRAME_NODE(KillProcessLanding)

  KillProcessLanding() = default;
  explicit KillProcessLanding(std::string name) : RobotState(std::move(name)) {}

  struct Hit {
    std::int64_t damage;
    std::int64_t damage_in_combo;
    std::int64_t minimum;
  };
  // The landing's hit at level L, saturating rather than overflowing.
  static Hit hit_for_level(std::int64_t level);

  sim::StateResult _enter() override;
};

}  // namespace characters::robo
