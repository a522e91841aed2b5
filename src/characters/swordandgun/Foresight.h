#pragma once
// Places the after-image up to 300 px sideways and 250 px up from the cowboy, never below the floor.

#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class Foresight : public sim::CharacterState, public ForesightConstants {
  STILLFRAME_NODE(Foresight)

  Foresight() = default;
  explicit Foresight(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_0();
  void process_projectile(sim::BaseObj& projectile) override;
  bool is_usable() const override;
};

}  // namespace characters::swordandgun
