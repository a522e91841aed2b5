/*
 * Entry and tick 0 set the dash up, then _tick watches for the floor on every tick. The hop at
 * tick 0 must clear the grounded flag, because _tick queues Landing whenever the fighter counts as
 * grounded.
 */
#include "characters/swordandgun/CowboyDash.h"

#include "characters/swordandgun/CowboyAirDash.h"
#include "sim/fighter/Fighter.h"

namespace characters::swordandgun {

sim::StateResult CowboyDash::_enter() {
  const sim::Fighter* f = fighter();
  if (f && f->reverse_state) {
    beats_backdash = false;
  } else {
    beats_backdash = true;
    backdash_iasa = false;
  }
  return std::nullopt;
}

sim::StateResult CowboyDash::_frame_0() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  // The super test comes first, so a super dash inside a combo still gets SUPER_IASA; otherwise a
  // combo_count of 2 gives MIN_IASA and 0 gives MIN_NEUTRAL_IASA.
  starting_iasa_at = iasa_at = super ? SUPER_IASA : f->combo_count > 0 ? MIN_IASA : MIN_NEUTRAL_IASA;
  f->move_directly(0, -1);
  f->set_grounded(false);
  if (startup_invuln && f->initiative) f->start_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult CowboyDash::_frame_4() {
  // Ends the invulnerability without asking whether tick 0 started it.
  if (sim::Fighter* f = fighter()) f->end_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult CowboyDash::_tick() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (f->is_grounded())
    queue_state_change("Landing", CowboyAirDash::landing_lag(current_tick, f->combo_count > 0));
  if (super) f->move_directly_relative(SUPER_STEP, 0);
  return std::nullopt;
}

}  // namespace characters::swordandgun
