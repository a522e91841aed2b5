#pragma once
// Throws the gun (tick 7) along the chosen height; the gun flies back to be picked up.

#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class GunThrow : public sim::CharacterState, public GunMoveConstants {
  STILLFRAME_NODE(GunThrow)

  GunThrow() = default;
  explicit GunThrow(std::string name) : CharacterState(std::move(name)) {}

  static constexpr const char* GUN_SCENE = "res://characters/swordandgun/projectiles/Gun";

  sim::StateResult _frame_7();
  sim::StateResult _frame_8();
  bool is_usable() const override;
};

}  // namespace characters::swordandgun
