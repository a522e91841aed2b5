#include "characters/mutant/BiteGrab.h"

#include "characters/mutant/Mutant.h"

namespace characters::mutant {

sim::StateResult BiteGrab::_enter() {
  lag_decided = false;
  lag_left = 0;
  return BeastState::_enter();
}

sim::StateResult BiteGrab::_tick() {
  auto* f = fighter();
  // The turn's reverse is known once the move runs.
  if (!lag_decided) {
    lag_decided = true;
    reversed = f && f->reverse_state;
    lag_left = reversed ? BACK_LAG : 0;
  }
  // Held at its first tick: the count goes back to it until the lag is spent.
  if (lag_left > 0 && current_tick == 1) {
    --lag_left;
    current_tick = 0;
  }
  if (f && current_tick < CREEP_TICKS) {
    f->move_directly_relative(MOVE_X, Fixed::zero());
    f->create_speed_after_image_from_style(2);
  }
  return BeastState::_tick();
}

}  // namespace characters::mutant
