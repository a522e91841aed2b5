#pragma once
// The dash followup turned backward: it passes through the opponent until it is blocked.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"

namespace characters::mutant {

class ForwardDashBackFollowup : public BeastState {
  STILLFRAME_NODE(ForwardDashBackFollowup)

  ForwardDashBackFollowup() = default;
  explicit ForwardDashBackFollowup(std::string name) : BeastState(std::move(name)) {}

  sim::StateResult _frame_0();
  void on_got_blocked() override;
};

}  // namespace characters::mutant
