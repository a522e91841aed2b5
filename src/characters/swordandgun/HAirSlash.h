#pragma once
// The air slash: the first one of an airtime lifts forward-up, later ones only push forward.

#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class HAirSlash : public sim::CharacterState, public SwordConstants {
  STILLFRAME_NODE(HAirSlash)

  HAirSlash() = default;
  explicit HAirSlash(std::string name) : CharacterState(std::move(name)) {}

  bool apply_lift = false;

  sim::StateResult _frame_0();
  sim::StateResult _frame_5();
  sim::StateResult _tick() override;
};

}  // namespace characters::swordandgun
