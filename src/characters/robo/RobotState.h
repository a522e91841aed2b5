#pragma once
// The base of the robot's own move states: its super bookkeeping (a super needs and spends bars),
// whether the robot's flight may go on during the move, and an optional throw invulnerability from
// entry to a given tick.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::robo {

class Robot;

class RobotState : public sim::CharacterState {
  STILLFRAME_NODE(RobotState)

  RobotState() = default;
  explicit RobotState(std::string name) : CharacterState(std::move(name)) {}

  bool is_super = false;
  std::int64_t super_level = 1;
  std::int64_t supers_used = -1;  // -1: spends super_level
  std::int64_t super_freeze_ticks = 15;
  bool super_effect = true;
  bool can_fly = true;
  std::int64_t throw_invuln_frames = 0;  // 0: none
  bool super_scale_combo_meter = true;

  sim::StateResult _frame_0_shared() override;
  bool is_usable() const override;
  sim::StateResult _enter_shared() override;
  sim::StateResult _tick_shared() override;

  Robot* robot() const;
};

}  // namespace characters::robo
