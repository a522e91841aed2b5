/*
 * Drives three ground moves through callbacks that each return nullopt, so none of them asks for a
 * state change itself. State that must outlive a move, such as the friction timer and the step
 * count, is kept on the Robot.
 */
#include "characters/robo/RobotMovement.h"

#include "characters/robo/Robot.h"

namespace characters::robo {

// ---- Propel ----

sim::StateResult Propel::_enter() {
  // A held input may carry on into the next state only while buffer_drive_cancel is off.
  if (const Robot* r = robot()) next_state_on_hold = !r->buffer_drive_cancel;
  return std::nullopt;
}

sim::StateResult Propel::_frame_0() {
  if (Robot* r = robot()) {
    r->chara.set_ground_friction(PROPEL_GROUND_FRICTION);
    // _exit stops the flames but leaves the friction and this counter as they are, so both outlast
    // the move.
    r->propel_friction_ticks = PROPEL_FRICTION_TICKS;
    r->start_fly_fx();
  }
  return std::nullopt;
}

sim::StateResult Propel::_tick() {
  if (host && current_tick > PUSH_AFTER_TICK) host->apply_force_relative(PROPEL_FORCE, Fixed::zero());
  return std::nullopt;
}

void Propel::_exit() {
  if (Robot* r = robot()) r->stop_fly_fx();
}

// ---- Step ----

sim::StateResult Step::_enter() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  const std::string before = _previous_state_name();
  // Return keeps the count and Step continues it: Step, Step, Return, Step gives 1, 2, 2, 2.
  // Coming from another state starts again at 1.
  if (before != "Step" && before != "Return") r->step_count = 0;
  if (before != "Return") ++r->step_count;
  if (r->combo_count == 0) startup_lag += STEP_STARTUP_LAG;
  if (r->reverse_state) {
    beats_backdash = false;
    // Adds to the lag given outside a combo, so a reversed step with combo_count 0 pays both.
    startup_lag += STEP_FLIP_LAG;
    r->add_penalty(STEP_REVERSE_PENALTY);
  } else {
    beats_backdash = true;
  }
  return std::nullopt;
}

sim::StateResult Step::_tick() {
  if (!host) return std::nullopt;
  // Putting the counter back to 1 delays the later frames: a startup_lag of 4 does so on four
  // ticks, then the step goes on.
  if (current_tick >= HOLD_TICK && startup_lag > 0) {
    --startup_lag;
    current_tick = HOLD_TICK;
  }
  if (charged) {
    host->apply_forces_no_limit();
  } else {
    host->apply_forces();
  }
  return std::nullopt;
}

void Step::set_hold_flags(bool on) {
  self_interruptable = on;
  next_state_on_hold = on;
  next_state_on_hold_on_opponent_turn = on;
}

sim::StateResult Step::_frame_0() {
  if (Robot* r = robot(); r && charged) r->has_projectile_armor_flag = true;
  return std::nullopt;
}

sim::StateResult Step::_frame_5() {
  // robot() is null without a host, so host needs no check of its own here.
  if (const Robot* r = robot(); r && !r->reverse_state)
    host->move_directly_relative(STEP_EXTRA_FORWARD_MOVEMENT, 0);
  return std::nullopt;
}

sim::StateResult Step::_frame_6() {
  // The flags stay down until _frame_9 raises them, so the step cannot interrupt itself during its
  // stride.
  set_hold_flags(false);
  if (host) host->move_directly_relative(STEP_MOVE_AMOUNT, 0);
  return std::nullopt;
}

sim::StateResult Step::_frame_8() {
  if (host) host->play_sound("Step");
  return std::nullopt;
}

sim::StateResult Step::_frame_9() {
  set_hold_flags(true);
  if (host)
    host->screen_bump({Fixed::zero(), Fixed::from_int(-1)}, Fixed::from_int(BUMP_AMOUNT),
                      Fixed::from_int(BUMP_SIXTIETHS) / Fixed::from_int(60));
  return std::nullopt;
}

// ---- Return ----

sim::StateResult Return::_tick() {
  if (host) host->apply_forces();
  return std::nullopt;
}

sim::StateResult Return::_frame_3() {
  if (host) host->move_directly_relative(-BACK, 0);
  return std::nullopt;
}

}  // namespace characters::robo
