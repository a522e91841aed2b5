#pragma once
// A heavy palm to the chest; its impact shakes the camera toward the ninja's back.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::stickman {

class PalmStrike : public sim::CharacterState {
  STILLFRAME_NODE(PalmStrike)

  PalmStrike() = default;
  explicit PalmStrike(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_3();
};

}  // namespace characters::stickman
