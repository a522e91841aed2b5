#pragma once
// The vertical slash: with the initiative it is two ticks faster and may cancel into itself on hit.

#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class VSlash : public sim::CharacterState {
  STILLFRAME_NODE(VSlash)

  VSlash() = default;
  explicit VSlash(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _tick() override;
};

}  // namespace characters::swordandgun
