#pragma once
// Falling: gravity and forces with the speed limits; it lands once its counter passes 3 (at once
// when it follows another fall), so a fall that starts on the ground still shows.

#include <cstdint>
#include <string>

#include "sim/states/CharacterState.h"

namespace sim {

class Fall : public CharacterState {
  STILLFRAME_NODE(Fall)

  static constexpr std::int64_t MIN_LANDING_TICK = 3;

  Fall() = default;
  explicit Fall(std::string name) : CharacterState(std::move(name)) {}

  StateResult _tick() override;
};

}  // namespace sim
