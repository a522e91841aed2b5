#pragma once
// The mutant's ground dash: faster in a combo, and a juke pip for a fresh dash at full distance.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/Dash.h"

namespace characters::mutant {

class MutantDashForward : public sim::Dash {
  STILLFRAME_NODE(MutantDashForward)

  static constexpr std::int64_t COMBO_DASH_SPEED = 12;
  static constexpr std::int64_t NEUTRAL_DASH_SPEED = 10;

  MutantDashForward() = default;
  explicit MutantDashForward(std::string name) : Dash(std::move(name)) {}

  sim::StateResult _enter() override;
  sim::StateResult _frame_4();
};

// A pip on frame 4 of a dash at full distance that does not repeat itself.
void dash_pip_on_frame_4(sim::CharacterState& state);

}  // namespace characters::mutant
