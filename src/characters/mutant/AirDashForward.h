#pragma once
// The mutant's air dash: the shared dash in the air, and a juke pip for a fresh one at full distance.

#include <string>
#include <utility>

#include "sim/states/Dash.h"

namespace characters::mutant {

class AirDashForward : public sim::Dash {
  STILLFRAME_NODE(AirDashForward)

  AirDashForward() = default;
  explicit AirDashForward(std::string name) : Dash(std::move(name)) {}

  sim::StateResult _frame_4();
};

}  // namespace characters::mutant
