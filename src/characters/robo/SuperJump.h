#pragma once
// The super jump: the shared jump with projectile armor from its launch to tick 38 and three air
// movements once airborne.

#include <string>
#include <utility>

#include "sim/states/Jump.h"

namespace characters::robo {

class SuperJump : public sim::Jump {
  STILLFRAME_NODE(SuperJump)

  SuperJump() = default;
  explicit SuperJump(std::string name) : Jump(std::move(name)) {}

  static constexpr std::int64_t AIR_MOVEMENTS = 3;

  sim::StateResult _frame_7();
  sim::StateResult _frame_8();
  sim::StateResult _frame_38();
};

}  // namespace characters::robo
