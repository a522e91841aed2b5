/*
 * Wraps the shared enter, tick and first-frame hooks so that moves can cost super bars and resist
 * throws. The base hooks run first, except on the first frame of a super, where the bookkeeping
 * takes the base's place.
 */
#include "characters/robo/RobotState.h"
#include "sim/object/BaseObj.h"

#include "characters/robo/Robot.h"
#include "sim/states/SuperBookkeeping.h"

namespace characters::robo {

// Gives null both without a host and when the host is not a Robot, so callers need a single check.
Robot* RobotState::robot() const { return host ? dynamic_cast<Robot*>(host) : nullptr; }

sim::StateResult RobotState::_frame_0_shared() {
  sim::Fighter* f = fighter();
  if (!is_super || !f) return CharacterState::_frame_0_shared();
  // The base's own flag forces the full flash; the bookkeeping plays the small one for one bar.
  sim::run_super_bookkeeping(*f, {super_level, supers_used, super_freeze_ticks, super_effect,
                                  super_scale_combo_meter, force_super_effect});
  return std::nullopt;
}

bool RobotState::is_usable() const {
  if (!CharacterState::is_usable()) return false;
  const sim::Fighter* f = fighter();
  // A super with super_level 2 needs at least 2 bars; without a fighter it is not usable.
  return !is_super || (f && f->supers_available >= super_level);
}

sim::StateResult RobotState::_enter_shared() {
  sim::StateResult next = CharacterState::_enter_shared();
  if (throw_invuln_frames > 0 && host) host->start_throw_invulnerability();
  return next;
}

sim::StateResult RobotState::_tick_shared() {
  sim::StateResult next = CharacterState::_tick_shared();
  // Tested by equality, so a state that moves current_tick itself must still pass through this
  // value.
  if (throw_invuln_frames > 0 && current_tick == throw_invuln_frames && host)
    host->end_throw_invulnerability();
  return next;
}

}  // namespace characters::robo
