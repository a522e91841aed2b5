#pragma once
// The lunge grab: a dash forward whose speed the slider picks, into the bleeding throw.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class HitGrab : public sim::CharacterState, public HitGrabConstants {
  STILLFRAME_NODE(HitGrab)

  HitGrab() = default;
  explicit HitGrab(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_0();
};

}  // namespace characters::stickman
