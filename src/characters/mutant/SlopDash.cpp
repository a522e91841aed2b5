/*
 * Spends can_air_dash on entry and lets the shared dash begin at frame 1 instead of frame 0.
 */
#include "characters/mutant/SlopDash.h"

#include "characters/mutant/Mutant.h"

namespace characters::mutant {

bool SlopDash::is_usable() const {
  const auto* m = dynamic_cast<const Mutant*>(fighter());
  return m && m->can_air_dash && AirDash::is_usable();
}

sim::StateResult SlopDash::_enter() {
  if (auto* m = dynamic_cast<Mutant*>(fighter())) m->can_air_dash = false;
  return AirDash::_enter();
}

// Takes the place of the shared first frame: a grounded fighter is marked airborne and moved up by
// 1, so the dash itself starts in the air.
sim::StateResult SlopDash::_frame_0() {
  sim::Fighter* f = fighter();
  if (f && f->is_grounded()) {
    started_in_air = true;
    f->set_grounded(false);
    f->move_directly(0, -1);
  }
  return std::nullopt;
}

sim::StateResult SlopDash::_frame_1() { return AirDash::_frame_0(); }

}  // namespace characters::mutant
