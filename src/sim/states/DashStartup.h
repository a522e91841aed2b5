#pragma once
// The dash the action panel offers: on entering it becomes "DashBackward" when the chosen x points
// away from the opponent, else "DashForward". The dash it becomes reads this state's data (see
// Dash.h), since an entry redirect carries none.

#include <string>

#include "sim/states/CharacterState.h"

namespace sim {

class DashStartup : public CharacterState {
  STILLFRAME_NODE(DashStartup)

  static constexpr const char* FORWARD = "DashForward";
  static constexpr const char* BACKWARD = "DashBackward";

  DashStartup() = default;
  explicit DashStartup(std::string name) : CharacterState(std::move(name)) {}

  StateResult _enter() override;
  // Never out of the whiff instant cancel.
  bool is_usable() const override;
};

}  // namespace sim
