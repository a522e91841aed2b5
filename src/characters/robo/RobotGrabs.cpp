/*
 * Hooks that give the robot's grabs and throws their side effects: where a box leads, flight
 * effects, extra forces, sounds and flags kept on the Robot. Grab states reach the robot through
 * robot(), throw states through robot_of, and both results are checked for null before use. A hook
 * returns the name of the state to go to, or nullopt for none. Throw states that override _enter,
 * _tick or _exit run the ThrowState version first, and pass on its result unless they have a
 * target of their own.
 */
#include "characters/robo/RobotGrabs.h"

#include <cstdlib>

#include "characters/robo/Robot.h"
#include "sim/hitbox/ThrowBox.h"

namespace characters::robo {

namespace {

// Null when the state has no fighter or the fighter is not a Robot, so callers must check.
Robot* robot_of(const sim::CharacterState& state) { return dynamic_cast<Robot*>(state.fighter()); }

// The state's particle at its position, both mirrored by the robot's facing.
void spawn_mirrored_particle(sim::ObjectState& state, const sim::BaseObj& host) {
  if (state.particle_scene.empty()) return;
  // With facing -1 an offset of (10, -4) becomes (-10, -4) and the direction becomes (-1, 0); y is
  // never mirrored.
  const Fixed f = Fixed::from_int(host.get_facing_int());
  state.spawn_particle_relative(
      state.particle_scene, {state.particle_position.x * f, state.particle_position.y}, {f, Fixed::zero()});
}

void carry_click(sim::ObjectState& state, sim::BaseObj& host) {
  host.play_sound("CornerCarryFlyClick");
  spawn_mirrored_particle(state, host);
}

}  // namespace

// ---- DisembowelGrab ----

sim::StateResult DisembowelGrab::_frame_0() {
  // Only a boolean true leads to the slam; false or data of another type leads to the followup.
  const char* next = data.is_bool() && data.as_bool() ? SLAM : FOLLOWUP;
  for (sim::Hitbox* box : all_hitbox_nodes) {
    if (auto* grab = dynamic_cast<sim::ThrowBox*>(box)) {
      // Throw boxes and plain hitboxes keep their target in different fields, so each kind is set
      // its own way.
      grab->throw_state = next;
    } else {
      box->followup_state = next;
    }
  }
  return std::nullopt;
}

// ---- CornerCarryGrab ----

sim::StateResult CornerCarryGrab::_enter() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  r->start_fly_fx();
  if (r->reverse_state && r->combo_count == 0) r->add_penalty(REVERSED_SADNESS, true);
  return std::nullopt;
}

sim::StateResult CornerCarryGrab::_frame_0() {
  if (Robot* r = robot(); r && r->flying) r->fly_dir_x = 0;
  return std::nullopt;
}

sim::StateResult CornerCarryGrab::_tick() {
  if (!host) return std::nullopt;
  if (current_tick < CARRY_GRAB_MAX_TICK) host->apply_force_relative(CARRY_GRAB_ADDED_FORCE, Fixed::zero());
  host->apply_forces_no_limit();
  // Clicks fall on ticks 0, 5 and 10. The lower bound matters because -5 % 5 is also 0.
  if (current_tick >= 0 && current_tick <= 10 && current_tick % CLICK_EVERY == 0) carry_click(*this, *host);
  return std::nullopt;
}

sim::StateResult CornerCarryGrab::_frame_15() {
  if (Robot* r = robot()) r->has_projectile_armor_flag = false;
  return std::nullopt;
}

sim::StateResult CornerCarryGrab::_frame_16() {
  if (Robot* r = robot()) r->stop_fly_fx();
  return std::nullopt;
}

void CornerCarryGrab::_exit() {
  // Repeats the stop of frame 16 for a grab that ends before reaching it.
  if (Robot* r = robot()) r->stop_fly_fx();
}

// ---- CornerCarryHold ----

sim::StateResult CornerCarryHold::_enter() {
  sim::StateResult next = ThrowState::_enter();
  if (Robot* r = robot_of(*this)) r->start_fly_fx();
  return next;
}

sim::StateResult CornerCarryHold::_tick() {
  sim::StateResult next = ThrowState::_tick();
  Robot* r = robot_of(*this);
  if (!r) return next;
  r->penalty = 0;
  r->apply_force_relative(CARRY_HOLD_ADDED_FORCE, Fixed::zero());
  r->apply_forces_no_limit();
  if (current_tick % CLICK_EVERY == 0) carry_click(*this, *r);
  // Either limit ends the carry, the second just during a combo. Both tests are strict, so the
  // tick equal to the limit still carries.
  if (current_tick > CARRY_HOLD_MAX_TICK || (r->combo_count > 0 && current_tick > CARRY_COMBO_DURATION))
    return std::string(RELEASE);
  if (r->stage_width > 0) {
    // The walls stand at the stage's width either side of its middle.
    const std::int64_t f = r->get_facing_int();
    // Only the wall the robot faces is tested. With a width of 1100, facing -1 and a release
    // distance of 64, the wall is -1100; at x = -1050 the gap is 50, so the robot is put at -1036
    // and releases.
    const std::int64_t wall = r->stage_width * f;
    if (std::llabs(wall - r->chara.get_x()) < RELEASE_DIST_FROM_WALL) {
      r->set_x(wall - RELEASE_DIST_FROM_WALL * f);
      return std::string(RELEASE);
    }
  }
  return next;
}

void CornerCarryHold::_exit() {
  ThrowState::_exit();
  if (Robot* r = robot_of(*this)) r->stop_fly_fx();
}

// ---- EarthquakeThrow, AirForwardThrow ----

sim::StateResult EarthquakeThrow::_frame_0() {
  if (Robot* r = robot_of(*this)) r->used_earthquake_grab = true;
  return std::nullopt;
}

sim::StateResult AirForwardThrow::_enter() {
  sim::StateResult next = ThrowState::_enter();
  if (const Robot* r = robot_of(*this)) air_ground_bounce = r->combo_count > 0;
  return next;
}

// ---- Overflow ----

sim::StateResult OverflowGrab::_frame_0() {
  // The flag is off from frame 0 until frame 8 turns it on again.
  update_facing_on_exit = false;
  return std::nullopt;
}

sim::StateResult OverflowGrab::_frame_8() {
  update_facing_on_exit = true;
  return std::nullopt;
}

sim::StateResult OverflowFollowup::_frame_0() {
  Robot* r = robot_of(*this);
  if (!r) return std::nullopt;
  r->stop_flying();
  // Gives back one air movement, never going above the robot's full number.
  if (r->air_movements_left < r->num_air_movements) ++r->air_movements_left;
  return std::nullopt;
}

sim::StateResult OverflowFollowup::_frame_5() {
  if (host) {
    host->play_sound("Charge");
    host->play_sound("Charge2");
  }
  return std::nullopt;
}

sim::StateResult OverflowFollowup::_tick() {
  sim::StateResult next = ThrowState::_tick();
  if (host && (current_tick == SPIN_TICK_1 || current_tick == SPIN_TICK_2)) host->play_sound("ArmSpin2");
  return next;
}

sim::StateResult OverflowFollowup::_frame_31() {
  if (host) {
    host->play_sound("OverflowBeep");
    host->play_sound("HitBass");
  }
  return std::nullopt;
}

}  // namespace characters::robo
