#pragma once
// The command grab: a short lunge with throw invulnerability; opening a combo it latches the combo's
// proration at 12. Its data (a flag) makes the slam that follows turn the opponent around.

#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"

namespace characters::robo {

class CommandGrab : public RobotState, public AttackConstants {
  STILLFRAME_NODE(CommandGrab)

  CommandGrab() = default;
  explicit CommandGrab(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t LUNGE = 5;

  bool reversing_command_grab = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_1();
  sim::StateResult _frame_2();
  sim::StateResult _frame_7();
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

}  // namespace characters::robo
