#pragma once
// Sways back out of reach while drifting forward; with the initiative it is fully invulnerable from
// frame 2 to 9.

#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class BackSway : public sim::CharacterState, public BackSwayConstants {
  STILLFRAME_NODE(BackSway)

  BackSway() = default;
  explicit BackSway(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _enter() override;
  sim::StateResult _frame_2();
  sim::StateResult _frame_9();
  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
