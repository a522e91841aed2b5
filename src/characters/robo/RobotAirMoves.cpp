/*
 * Moves the robot through its falls, plummet, clap jump and landings. The falls and the plummet
 * apply gravity and forces themselves on each tick and change state by returning its name, while
 * the clap jump and the taunt set fallback_state. Numbered frame methods prepare flags that the
 * tick method reads, so frame 0 has to reset what an earlier use left behind. The robot's flying
 * flag links the two falls and holds back the plummet's gravity.
 */
#include "characters/robo/RobotAirMoves.h"

#include "characters/robo/RoboBody.h"
#include "characters/robo/Robot.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/MoveData.h"

namespace characters::robo {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

Robot* robot_of(const sim::CharacterState& state) { return dynamic_cast<Robot*>(state.fighter()); }

}  // namespace

// ---- RobotFall ----

sim::StateResult RobotFall::_enter() {
  // The tick lowers this to FLYING_IASA during flight and does not put it back, so entry restores
  // it.
  iasa_at = IASA;
  return std::nullopt;
}

sim::StateResult RobotFall::_tick() {
  Robot* r = robot_of(*this);
  if (!r) return std::nullopt;
  r->apply_grav();
  r->apply_forces();
  // A flight begun at this turn flies on in the flying fall.
  if (r->flying && r->start_fly && !r->is_grounded()) return std::string("FlyFall");
  if (r->flying) {
    iasa_at = FLYING_IASA;
    // Passes on ticks 10, 20, 30 and so on; the test above zero keeps tick 0 out, since 0 % 10 is
    // 0 as well.
    if (current_tick > 0 && current_tick % FLYING_INTERRUPT_EVERY == 0) enable_interrupt();
  }
  // Ground contact is ignored on ticks 0 and 1, except after another FALL, where landing may come
  // at once.
  if ((current_tick > 1 || _previous_state_name() == FALL) && r->is_grounded()) return std::string("Landing");
  return std::nullopt;
}

// ---- FlyFall ----

sim::StateResult FlyFall::_enter() {
  iasa_at = IASA;
  return std::nullopt;
}

sim::StateResult FlyFall::_tick() {
  Robot* r = robot_of(*this);
  if (!r) return std::nullopt;
  r->apply_grav();
  r->apply_forces();
  if (r->is_grounded()) return std::string("Landing");
  if (!r->flying) return std::string("Fall");
  return std::nullopt;
}

// ---- Plummet ----

sim::StateResult Plummet::_frame_0() {
  descending = false;
  apply_gravity = false;
  return std::nullopt;
}

sim::StateResult Plummet::_frame_3() {
  descending = true;
  return std::nullopt;
}

sim::StateResult Plummet::_tick() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  // Taken once for each time frame 3 raises the flag: a sideways speed of 8 drops to 0.4 and the
  // fall is set to 13.
  if (descending) {
    r->set_vel(body_vel(*r).x * KEEP_X, PLUMMET_DESCEND_SPEED);
    descending = false;
    if (r->flying) r->fly_dir_x = 0;
  }
  // Up is negative y, so a rise switches gravity on, and it then stays on until frame 0 clears it.
  if (body_vel(*r).y < Fixed::zero()) apply_gravity = true;
  if (apply_gravity && !r->flying) r->apply_grav();
  r->apply_forces();
  if (r->is_grounded()) return std::string("Landing");
  return std::nullopt;
}

void Plummet::on_got_perfect_parried() {
  if (host) host->hitlag_ticks += PARRIED_HITLAG;
}

// ---- ClapJump ----

bool ClapJump::is_auto() const { return sim::move_data::get_flag(data, "Auto"); }

FixedVec2 ClapJump::jump_force(bool behind) {
  // The direction (1, -0.25) scaled to length 8 gives about (7.76, -1.94); behind, x becomes about
  // -4.27 and the lift stays the same.
  FixedVec2 force = FixedMath::normalized_vec_times(Fixed::one(), Fixed::from_text("-0.25"), FORCE);
  if (behind) force.x = force.x * BEHIND_X;
  return force;
}

sim::StateResult ClapJump::_frame_0() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  auto_lag = CLAP_AUTO_LAG;
  // Read before set_grounded(false) below, which would make every jump look airborne.
  const bool in_air = !r->is_grounded();
  grav = in_air ? CLAP_STARTED_IN_AIR_GRAV : CLAP_GRAV;
  max_fall_speed = in_air ? CLAP_STARTED_IN_AIR_MAX_FALL_SPEED : CLAP_MAX_FALL_SPEED;
  r->set_grounded(false);
  jumping = true;
  const bool first = !r->combo_moves_used.has(get_name());
  for (sim::Hitbox* box : all_hitbox_nodes) {
    // Computed from hitlag_ticks, not from the last victim_hitlag, so repeated jumps do not pile
    // up the bonus. The first clap in a combo gets the extra hitlag; later ones get the ground
    // bounce instead.
    box->victim_hitlag = box->hitlag_ticks + (first ? CLAP_EXTRA_VICTIM_HITLAG : 0);
    box->combo_victim_hitlag = box->victim_hitlag;
    box->ground_bounce = !first;
    box->grounded_hit_state = "HurtAerial";
    box->combo_scaling_amount = is_auto() ? 2 : 1;
  }
  return std::nullopt;
}

sim::StateResult ClapJump::_frame_1() {
  if (host) host->move_directly_relative(-10, 0);
  return std::nullopt;
}

sim::StateResult ClapJump::_frame_2() {
  if (host) {
    host->move_directly_relative(1, -3);
    host->start_throw_invulnerability();
  }
  return std::nullopt;
}

sim::StateResult ClapJump::_frame_3() {
  if (!host) return std::nullopt;
  const std::int64_t x =
      sim::move_data::get_int(
          data.is_dictionary() ? data.as_dictionary().get("Direction") : engine::Variant(), "x")
          .value_or(0);
  // Opposite signs mean behind: x of -1 while facing 1 gives -1. A missing direction reads as 0
  // and jumps forward.
  const FixedVec2 force = jump_force(x * host->get_facing_int() < 0);
  host->apply_force_relative(force.x, force.y);
  return std::nullopt;
}

sim::StateResult ClapJump::_frame_7() {
  if (host) host->end_throw_invulnerability();
  return std::nullopt;
}

sim::StateResult ClapJump::_tick() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  r->apply_grav_custom(grav, max_fall_speed);
  // Stepping back to tick 9 holds the pose while airborne. With Auto, auto_lag runs from 4 to 0
  // and the move goes on after four holds; otherwise it is never spent, and only landing, which
  // clears jumping, ends the hold.
  if (jumping && current_tick >= HOLD_FROM && auto_lag > 0) {
    current_tick = HOLD_FROM - 1;
    if (is_auto()) --auto_lag;
  }
  if (current_tick > 1 && jumping && r->is_grounded()) {
    jumping = false;
    r->big_landing_effect();
  }
  fallback_state = r->is_grounded() ? "ClapLand" : "Fall";
  return std::nullopt;
}

// ---- ClapLand, GroundPound ----

sim::StateResult ClapLand::_frame_0() {
  if (Robot* r = robot()) r->big_landing_effect();
  return std::nullopt;
}

sim::StateResult GroundPound::_frame_0() {
  const Robot* r = robot();
  // The fourth hitbox is written both ways, so a pound after the grab was used does not leave it
  // at 0 for later ones.
  if (r && all_hitbox_nodes.size() >= 4)
    all_hitbox_nodes[3]->active_ticks = r->used_earthquake_grab ? 0 : LAST_HITBOX_TICKS;
  return std::nullopt;
}

// ---- RobotTaunt ----

sim::StateResult RobotTaunt::_enter() {
  Robot* r = robot_of(*this);
  if (!r) return std::nullopt;
  can_apply_sadness = r->combo_count <= 0;
  r->start_kestro_fx();
  const bool grounded = r->is_grounded();
  anim_length = grounded ? GROUNDED_LENGTH : AERIAL_LENGTH;
  next_state_on_hold = !grounded;
  next_state_on_hold_on_opponent_turn = !grounded;
  fallback_state = grounded ? "Wait" : "Fall";
  return std::nullopt;
}

void RobotTaunt::_exit() {
  if (Robot* r = robot_of(*this)) r->stop_kestro_fx();
}

}  // namespace characters::robo
