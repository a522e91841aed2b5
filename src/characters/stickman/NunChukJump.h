#pragma once
// A leaping nunchuk swing whose drift the slider sets (kept for the next use without data).

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class NunChukJump : public sim::CharacterState, public NunChukJumpConstants {
  STILLFRAME_NODE(NunChukJump)

  NunChukJump() = default;
  explicit NunChukJump(std::string name) : CharacterState(std::move(name)) {}

  std::int64_t speed_modifier = 0;

  sim::StateResult _frame_1();
  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
