#pragma once
// A stomp whose shock effect lands 36 units ahead.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::stickman {

class Stomp : public sim::CharacterState {
  STILLFRAME_NODE(Stomp)

  Stomp() = default;
  explicit Stomp(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_10();
  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
