#pragma once
// The rising slash: it always lifts from the ground, and in the air once per airtime (or while
// comboing).

#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class UpwardSwipe : public sim::CharacterState {
  STILLFRAME_NODE(UpwardSwipe)

  UpwardSwipe() = default;
  explicit UpwardSwipe(std::string name) : CharacterState(std::move(name)) {}

  sim::Fixed GROUNDED_LIFT = sim::Fixed::from_text("-15.0");
  sim::Fixed AERIAL_LIFT = sim::Fixed::from_text("-7.0");

  sim::StateResult _frame_7();
  sim::StateResult _tick() override;
};

}  // namespace characters::swordandgun
