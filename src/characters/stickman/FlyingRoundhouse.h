#pragma once
// A leaping roundhouse that slips projectiles with the initiative and lands into its own landing.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::stickman {

class FlyingRoundhouse : public sim::CharacterState {
  STILLFRAME_NODE(FlyingRoundhouse)

  FlyingRoundhouse() = default;
  explicit FlyingRoundhouse(std::string name) : CharacterState(std::move(name)) {}

  bool left_ground = false;
  bool started_on_ground = false;
  bool had_invuln = false;

  sim::StateResult _frame_0();
  sim::StateResult _frame_1();
  sim::StateResult _frame_7();
  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
