#pragma once
// The back slash: it steps back, unless it follows a reversed teleporting thrust (already behind).

#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class BackSlash : public sim::CharacterState, public SwordConstants {
  STILLFRAME_NODE(BackSlash)

  BackSlash() = default;
  explicit BackSlash(std::string name) : CharacterState(std::move(name)) {}

  bool move = true;

  sim::StateResult _frame_0();
  sim::StateResult _frame_2();
};

}  // namespace characters::swordandgun
