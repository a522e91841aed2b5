#pragma once
// The attack out of a forward dash. Aimed away from where the mutant faces (data x of another sign
// than the facing, 0 included) it becomes the back followup, without the enter force; otherwise it
// floats past projectiles from frame 0 to frame 6. Data: {"x": -1, 0 or 1} in screen space.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"

namespace characters::mutant {

class ForwardDashFollowup : public BeastState {
  STILLFRAME_NODE(ForwardDashFollowup)

  static constexpr const char* BACK_FOLLOWUP = "ForwardDashBackFollowup";
  static constexpr std::int64_t FLOAT_END_FRAME = 6;

  ForwardDashFollowup() = default;
  explicit ForwardDashFollowup(std::string name) : BeastState(std::move(name)) {}

  bool aimed_back = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_6();
  void apply_enter_force() override;
};

}  // namespace characters::mutant
