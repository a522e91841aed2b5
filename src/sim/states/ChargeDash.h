#pragma once
// Charges a dash: at frame 6 it goes on to its fallback state; a "ChargeDashForward" fallback gets a
// full, charged distance.

#include <cstdint>
#include <string>

#include "sim/states/CharacterState.h"

namespace sim {

class ChargeDash : public CharacterState {
  STILLFRAME_NODE(ChargeDash)

  static constexpr std::int64_t RELEASE_FRAME = 6;
  static constexpr const char* CHARGED_FOLLOWUP = "ChargeDashForward";

  ChargeDash() = default;
  explicit ChargeDash(std::string name) : CharacterState(std::move(name)) {}

  StateResult _frame_6();
};

}  // namespace sim
