#pragma once
// The taunt: a full bar of meter, unscaled, for the fighter that sees it through to frame 44. Every
// character's taunt extends this one.

#include <cstdint>
#include <string>

#include "sim/states/CharacterState.h"

namespace sim {

class Taunt : public CharacterState {
  STILLFRAME_NODE(Taunt)

  static constexpr std::int64_t REWARD_FRAME = 44;
  static constexpr const char* ACHIEVEMENT = "ACH_KESTRO";

  Taunt() = default;
  explicit Taunt(std::string name) : CharacterState(std::move(name)) {}

  StateResult _frame_44();
};

}  // namespace sim
