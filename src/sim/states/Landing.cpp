/*
 * Fixes the landing's length on its first frame, then slides the fighter, holding back friction
 * for the opening ticks.
 */
#include "sim/states/Landing.h"

#include <algorithm>

#include "sim/fighter/Fighter.h"
#include "sim/state/ObjectState.h"

namespace sim {

void Landing::set_lag(std::optional<std::int64_t> new_lag) {
  lag = new_lag.value_or(DEFAULT_LAG);
  // An int in data wins over the argument.
  if (data.is_int()) lag = data.as_int();
  const Fighter* f = fighter();
  const Fighter* other = f ? f->opponent() : nullptr;
  const auto* previous = node_cast<ObjectState>(_previous_state());
  const bool no_combo = f && f->combo_count <= 0 && (!other || other->combo_count <= 0);
  // Leaving a state at tick 2 adds 3, so a lag of 4 becomes 7 and iasa_at 6; from tick 5 on
  // nothing is added.
  if (previous && no_combo) lag += std::max<std::int64_t>(0, MAX_EXTRA_LAG_FRAMES - previous->current_tick);
  anim_length = lag;
  iasa_at = lag - 1;
}

StateResult Landing::_frame_0() {
  set_lag();
  return std::nullopt;
}

StateResult Landing::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (current_tick > SHORT_LAG) f->apply_fric();
  f->apply_forces();
  const Fighter* other = f->opponent();
  interruptible_on_opponent_turn = (!other || other->combo_count <= 0) && lag <= SHORT_LAG;
  return std::nullopt;
}

}  // namespace sim
