#pragma once
// Standing and waiting: friction and forces. An airborne fighter falls instead (with auto_fall); a
// fighter without health goes down.

#include <string>

#include "sim/states/CharacterState.h"

namespace sim {

class Idle : public CharacterState {
  STILLFRAME_NODE(Idle)

  Idle() = default;
  explicit Idle(std::string name) : CharacterState(std::move(name)) {}

  bool auto_fall = true;

  StateResult _enter() override;
  StateResult _tick() override;
};

}  // namespace sim
