/*
 * Picks the real dash on entry by returning its name as a redirect.
 */
#include "sim/states/DashStartup.h"

#include "sim/fighter/Fighter.h"
#include "sim/states/MoveData.h"

namespace sim {

StateResult DashStartup::_enter() {
  const Fighter* f = fighter();
  if (!f) return std::nullopt;
  const std::int64_t x = move_data::get_int(data, "x").value_or(0);
  // The product is negative only when x points away: x -30 with direction 1 goes backward, while 0
  // or a missing x goes forward.
  return x * f->get_opponent_dir() < 0 ? BACKWARD : FORWARD;
}

bool DashStartup::is_usable() const {
  const Fighter* f = fighter();
  if (!f || !CharacterState::is_usable()) return false;
  const StateInterface* current = f->current_state();
  return !current || current->get_name() != WHIFF_INSTANT_CANCEL;
}

}  // namespace sim
