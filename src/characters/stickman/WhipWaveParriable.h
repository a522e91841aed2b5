#pragma once
// The whip wave move: its wave can be parried from its first tick.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::stickman {

class WhipWaveParriable : public sim::CharacterState {
  STILLFRAME_NODE(WhipWaveParriable)

  WhipWaveParriable() = default;
  explicit WhipWaveParriable(std::string name) : CharacterState(std::move(name)) {}

  void process_projectile(sim::BaseObj& projectile) override;
};

}  // namespace characters::stickman
