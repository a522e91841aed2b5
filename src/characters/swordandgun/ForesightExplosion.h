#pragma once
// Detonating the after-image from a move: the explosion shows where the image stood.

#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class ForesightExplosion : public sim::CharacterState {
  STILLFRAME_NODE(ForesightExplosion)

  ForesightExplosion() = default;
  explicit ForesightExplosion(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_3();
  bool is_usable() const override;
};

}  // namespace characters::swordandgun
