#pragma once
// Stores the ninja's momentum: 0.9 of its speed on each axis is added to the store, which a turn
// option later releases in a chosen direction.

#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class StoreMomentum : public sim::CharacterState, public StoreMomentumConstants {
  STILLFRAME_NODE(StoreMomentum)

  StoreMomentum() = default;
  explicit StoreMomentum(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_1();
  sim::StateResult _tick() override;
  bool is_usable() const override;
};

}  // namespace characters::stickman
