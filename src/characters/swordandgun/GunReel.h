#pragma once
// Calls the thrown gun back: it flies to the cowboy as a reeled gun that never fires.

#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class GunReel : public sim::CharacterState, public GunMoveConstants {
  STILLFRAME_NODE(GunReel)

  GunReel() = default;
  explicit GunReel(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_2();
  bool is_usable() const override;
};

}  // namespace characters::swordandgun
