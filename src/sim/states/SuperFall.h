#pragma once
// The super fall: straight down at move_speed pixels a tick, past every force.

#include <string>

#include "sim/fixed/Fixed.h"
#include "sim/states/CharacterState.h"

namespace sim {

class SuperFall : public CharacterState {
  STILLFRAME_NODE(SuperFall)

  SuperFall() = default;
  explicit SuperFall(std::string name) : CharacterState(std::move(name)) {}

  Fixed move_speed = Fixed::from_int(10);

  StateResult _frame_1();
  StateResult _tick() override;
};

}  // namespace sim
