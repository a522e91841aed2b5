#pragma once
// The chainsaw: the arm sweeps its blade from one chosen direction to another over ticks 10 to 19,
// its two hitboxes (the blade and the arm's middle) following it and pushing along its motion.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"

namespace characters::robo {

class Chainsaw : public RobotState, public AttackConstants {
  STILLFRAME_NODE(Chainsaw)

  Chainsaw() = default;
  explicit Chainsaw(std::string name) : RobotState(std::move(name)) {}

  std::int64_t chainsaw_start_tick = CHAINSAW_START_TICK;
  std::int64_t chainsaw_end_tick = CHAINSAW_END_TICK;
  Fixed start_x, start_y, end_x, end_y;
  std::optional<std::int64_t> last_hitbox_x, last_hitbox_y;
  // The arm as the view draws it.
  bool arm_shown = false;
  Fixed arm_angle;

  void init() override;
  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _tick() override;
  void _exit() override;
};

}  // namespace characters::robo
