#pragma once
// The ground slam, the command grab's throw: the robot walks back and forth with the opponent and
// slams it twice (once with single_hit), the last slam releasing it.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "sim/states/ThrowState.h"

namespace characters::robo {

class GroundSlam : public sim::ThrowState, public AttackConstants {
  STILLFRAME_NODE(GroundSlam)

  GroundSlam() = default;
  explicit GroundSlam(std::string name) : ThrowState(std::move(name)) {}

  bool single_hit = false;
  bool is_in_combo = false;
  std::int64_t single_hit_wait_ticks = 0;
  // The single-hit turn is taken once, however often the held tick comes round.
  bool single_hit_turned = false;

  using StepFn = sim::StateResult (GroundSlam::*)();

  sim::StateResult _frame_0();
  sim::StateResult _frame_7();
  sim::StateResult _frame_16();
  sim::StateResult _frame_21();
  sim::StateResult _frame_28();
  sim::StateResult _frame_32();
  sim::StateResult _frame_36();
  sim::StateResult _frame_39();
  sim::StateResult _frame_40();
  sim::StateResult _frame_44();
  sim::StateResult _tick() override;
  void _exit() override;

 private:
  void walk(Fixed speed);
  void slam();
};

}  // namespace characters::robo
