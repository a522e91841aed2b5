#pragma once
// The teleport stance: it stores the direction of the next stance teleport.

#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class TPStance : public sim::CharacterState {
  STILLFRAME_NODE(TPStance)

  TPStance() = default;
  explicit TPStance(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _enter() override;
};

}  // namespace characters::swordandgun
