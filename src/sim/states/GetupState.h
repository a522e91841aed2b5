#pragma once
// Getting up after a knockdown: untouchable while it lasts, and throw boxes cannot take the fighter
// for a few ticks after it (the fighter's wake-up throw immunity).

#include "sim/states/CharacterState.h"

namespace sim {

class GetupState : public CharacterState {
  STILLFRAME_NODE(GetupState)

  GetupState() = default;
  explicit GetupState(std::string name) : CharacterState(std::move(name)) {}

  StateResult _frame_0();
  void _exit() override;
};

}  // namespace sim
