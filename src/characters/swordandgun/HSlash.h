#pragma once
// The horizontal slash: any vertical aim turns it into the rising slash.

#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class HSlash : public sim::CharacterState {
  STILLFRAME_NODE(HSlash)

  HSlash() = default;
  explicit HSlash(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _enter() override;
};

}  // namespace characters::swordandgun
