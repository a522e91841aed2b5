/*
 * Spends BURST_COST on entry without a check of its own; `is_usable` makes that check, and accepts
 * a stored burst when the meter is short.
 */
#include "sim/states/WhiffInstantCancel.h"

#include "sim/fighter/Fighter.h"

namespace sim {

StateResult WhiffInstantCancel::_enter() {
  play_cancel_effect();
  if (Fighter* f = fighter()) f->use_burst_meter(BURST_COST);
  return std::nullopt;
}

bool WhiffInstantCancel::is_usable() const {
  const Fighter* f = fighter();
  if (!f || f->got_parried || f->got_blocked) return false;
  return f->bursts_available > 0 || f->burst_meter >= BURST_COST;
}

}  // namespace sim
