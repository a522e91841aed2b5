/*
 * Runs the robot's driving states, which move it with apply_forces_no_limit, so each must hold its
 * own speed down: DriveForward by a fixed limit, the drift, jump and wheelie by horizontal
 * friction. Protection, effects and the jump sprite are switched on in an early frame and off in a
 * later one or on exit, so those methods have to be changed in pairs. The robot's drive_cancel
 * flag, read in frame 1 of a forward drive, picks the state that follows.
 */
#include "characters/robo/RobotDrive.h"

#include <algorithm>

#include "characters/robo/Robot.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/MoveData.h"

namespace characters::robo {

using sim::FixedMath;

// ---- DriveForward ----

sim::StateResult DriveForward::_enter() {
  // Reversing out of DriveBackward drops the old momentum and stalls first. The name test matters
  // because dir lets this class serve other drives too.
  if (host && get_name() == "DriveForward" && _previous_state_name() == "DriveBackward") {
    stall = DRIVE_STALL;
    host->reset_momentum();
  }
  return std::nullopt;
}

sim::StateResult DriveForward::_tick() {
  if (!host) return std::nullopt;
  // Holding current_tick at 0 keeps the drive at its start. From 6, the tick that takes stall from
  // 1 to 0 goes straight on to push, and tick 0 passes the sound test, so the sound starts with
  // the motion.
  if (stall > 0) {
    --stall;
    current_tick = 0;
  }
  if (stall == 0) {
    if (dir != 0) {
      host->apply_force_relative(SPEED * Fixed::from_int(std::clamp<std::int64_t>(dir, -1, 1)),
                                 Fixed::zero());
      if (current_tick % SOUND_EVERY == 0) host->play_sound("DriveMove");
    } else if (current_tick % SOUND_EVERY == 0) {
      host->play_sound("DriveIdle");
    }
  }
  host->apply_forces_no_limit();
  host->limit_speed(DRIVE_SPEED_LIMIT);
  return std::nullopt;
}

void DriveForward::on_got_perfect_parried() {
  interruptible_on_opponent_turn = false;
  if (host) host->hitlag_ticks += PARRIED_HITLAG;
}

sim::StateResult DriveForward::_frame_0() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  // A forward drive gets projectile armor until frame 5; any other dir, 0 included, costs sadness
  // unless a combo is running.
  if (dir == 1) {
    r->has_projectile_armor_flag = true;
  } else if (r->combo_count == 0) {
    r->add_penalty(SADNESS);
  }
  return std::nullopt;
}

sim::StateResult DriveForward::_frame_1() {
  const Robot* r = robot();
  if (!r || dir != 1) return std::nullopt;
  const bool cancel = r->drive_cancel;
  // Hitboxes, fallback and length are all written in both cases, so an earlier cancelled drive
  // leaves nothing behind.
  for (sim::Hitbox* box : all_hitbox_nodes) box->cancellable = !cancel;
  fallback_state = cancel ? "UnDriveCancel" : "DriveIdle";
  anim_length = cancel ? CANCEL_LENGTH : PLAIN_LENGTH;
  return std::nullopt;
}

sim::StateResult DriveForward::_frame_5() {
  if (Robot* r = robot()) r->has_projectile_armor_flag = false;
  return std::nullopt;
}

// ---- DriveDrift ----

sim::StateResult DriveDrift::_tick() {
  if (!host) return std::nullopt;
  host->apply_forces_no_limit();
  host->apply_x_fric(current_tick < LATE_TICK ? DRIVE_DRIFT_X_FRIC : LATE_X_FRIC);
  return std::nullopt;
}

sim::StateResult DriveDrift::_frame_0() {
  if (host) host->start_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult DriveDrift::_frame_10() {
  if (host) host->end_projectile_invulnerability();
  return std::nullopt;
}

// ---- DriveJump ----

Fixed DriveJump::vertical_force(std::int64_t x) {
  // Power is clamped to 0..100 and mapped onto -5..-10: 0 gives -5, 50 gives -7.5 and 100 gives
  // -10. Missing data counts as 0, the lowest jump.
  const Fixed v =
      Fixed::from_int(std::clamp<std::int64_t>(x, 0, 100)) / Fixed::from_int(100) * DRIVE_JUMP_VERTICAL_FORCE;
  return sim::BaseObj::fixed_map(Fixed::zero(), DRIVE_JUMP_VERTICAL_FORCE, DRIVE_JUMP_MINIMUM_FORCE,
                                 DRIVE_JUMP_VERTICAL_FORCE, v);
}

sim::StateResult DriveJump::_frame_0() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  const Fixed up = vertical_force(sim::move_data::get_int(data, "x").value_or(0));
  r->apply_force_relative(DRIVE_JUMP_HORIZ_FORCE, up);
  // Lifts the robot off the floor and clears its grounded state; the tick method also ignores
  // ground contact until tick 2, so the jump does not land as it starts.
  r->move_directly(0, -1);
  r->set_grounded(false);
  r->drive_jump_sprite_shown = true;
  r->drive_jump_rotation = Fixed::zero();
  r->big_landing_effect();
  return std::nullopt;
}

sim::StateResult DriveJump::_tick() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  r->apply_x_fric(DRIVE_JUMP_X_FRIC);
  r->apply_grav_custom(DRIVE_JUMP_GRAV, DRIVE_JUMP_FALL_SPEED);
  r->apply_forces_no_limit();
  if (r->drive_jump_sprite_shown) r->drive_jump_rotation = r->drive_jump_rotation + SPIN_RATE;
  if (current_tick == INTERRUPT_TICK) enable_interrupt();
  if (current_tick > 1 && r->is_grounded()) return std::string("Landing");
  return std::nullopt;
}

void DriveJump::_exit() {
  // Reset on exit, so the spin ends however the jump is left.
  if (Robot* r = robot()) {
    r->drive_jump_sprite_shown = false;
    r->drive_jump_rotation = Fixed::zero();
  }
}

// ---- DriveWheelie ----

sim::StateResult DriveWheelie::_tick() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  r->apply_forces_no_limit();
  r->apply_x_fric(DRIVE_WHEELIE_X_FRIC);
  if (boost) r->create_speed_after_image_from_style();
  return std::nullopt;
}

sim::StateResult DriveWheelie::_frame_0() {
  if (Robot* r = robot(); r && boost) r->start_fly_fx();
  return std::nullopt;
}

sim::StateResult DriveWheelie::_frame_1() {
  // Boost alone gives no protection; the robot must also hold the initiative.
  if (Robot* r = robot(); r && boost && r->initiative) r->start_invulnerability();
  return std::nullopt;
}

sim::StateResult DriveWheelie::_frame_6() {
  // Ends both without testing boost, so a plain wheelie passes through here too.
  if (Robot* r = robot()) {
    r->end_invulnerability();
    r->stop_fly_fx();
  }
  return std::nullopt;
}

sim::StateResult DriveWheelie::_frame_11() {
  if (Robot* r = robot()) r->big_landing_effect();
  return std::nullopt;
}

}  // namespace characters::robo
