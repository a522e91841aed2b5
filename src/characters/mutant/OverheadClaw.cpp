/*
 * Brackets the claw's forward creep with projectile invulnerability, started on frame 4 and ended
 * on frame 13.
 */
#include "characters/mutant/OverheadClaw.h"

#include "characters/mutant/Mutant.h"

namespace characters::mutant {

sim::StateResult OverheadClaw::_frame_4() {
  if (host) host->start_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult OverheadClaw::_frame_13() {
  if (host) host->end_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult OverheadClaw::_tick() {
  // Both ends count, so seven steps of 3 make 21 units.
  if (host && current_tick >= CREEP_FIRST_TICK && current_tick <= CREEP_LAST_TICK)
    host->move_directly_relative(CREEP, 0);
  return BeastState::_tick();
}

}  // namespace characters::mutant
