#pragma once
// Hop, then plunge: the grounded variant waits two ticks at tick 0 and hops on its third tick.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class DownwardCleave : public sim::CharacterState, public SwordConstants {
  STILLFRAME_NODE(DownwardCleave)

  DownwardCleave() = default;
  explicit DownwardCleave(std::string name) : CharacterState(std::move(name)) {}

  Fixed jump_speed = Fixed::from_int(3);
  bool grounded = false;
  bool moving_down = false;
  std::int64_t grounded_frames = 0;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_1();
  sim::StateResult _frame_9();
  sim::StateResult _frame_11();
  sim::StateResult _tick() override;

 private:
  void hop();
};

}  // namespace characters::swordandgun
