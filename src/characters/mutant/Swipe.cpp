/*
 * Redirects an aimed swipe on entry, before the shared beast entry runs, and otherwise starts the
 * level one.
 */
#include "characters/mutant/Swipe.h"

#include "characters/mutant/Mutant.h"

#include "characters/mutant/MoveData.h"

namespace characters::mutant {

sim::StateResult Swipe::_enter() {
  lagged = false;
  const std::int64_t y = data_part(data, "y");
  if (y < 0) return std::string("SwipeUp");
  if (y > 0) return std::string("SwipeDown");
  return BeastState::_enter();
}

sim::StateResult Swipe::_tick() {
  const sim::Fighter* f = fighter();
  // Setting tick 1 back to 0 repeats the first step; lagged stops a second rewind, which would
  // otherwise hold the move here while initiative is missing.
  if (current_tick == 1 && f && !f->initiative && !lagged) {
    lagged = true;
    current_tick = 0;
  }
  return BeastState::_tick();
}

}  // namespace characters::mutant
