#pragma once
// The wind-up of the super fall: at frame 5 it goes on to its fallback state.

#include <cstdint>
#include <string>

#include "sim/states/CharacterState.h"

namespace sim {

class SuperFallStartup : public CharacterState {
  STILLFRAME_NODE(SuperFallStartup)

  static constexpr std::int64_t RELEASE_FRAME = 5;

  SuperFallStartup() = default;
  explicit SuperFallStartup(std::string name) : CharacterState(std::move(name)) {}

  StateResult _frame_5();
};

}  // namespace sim
