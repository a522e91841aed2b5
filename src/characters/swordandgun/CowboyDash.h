#pragma once
// The cowboy's hop dash: a short hop forward whose recovery is shorter in a combo; touching the floor
// lands it, with more landing lag the earlier it comes down. The super variant also slides him
// forward every tick.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class CowboyDash : public sim::CharacterState, public MovementConstants {
  STILLFRAME_NODE(CowboyDash)

  static constexpr std::int64_t SUPER_STEP = 5;

  CowboyDash() = default;
  explicit CowboyDash(std::string name) : CharacterState(std::move(name)) {}

  bool startup_invuln = true;
  bool super = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_4();
  sim::StateResult _tick() override;
};

}  // namespace characters::swordandgun
