/*
 * Runs a jump from its data to the landing. _enter() makes sure data is a direction, _frame_0()
 * chooses between launching at once and squatting first, and _frame_4() or _frame_7() launches the
 * squatting kinds. jump() turns the direction into a force, and _tick() moves the fighter and
 * picks the animation from jump_tick on. Combo state, facing and the opponent's current state
 * shape these choices, so the frame methods must run in order on a state whose data is already
 * set.
 */
#include "sim/states/Jump.h"

#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/states/MoveData.h"

namespace sim {

namespace {

constexpr const char* LOG = "Jump";
constexpr const char* SQUAT_ANIMATION = "Landing";
constexpr const char* BACK_ANIMATION = "JumpBack";
constexpr const char* FALL_ANIMATION = "Fall";
constexpr const char* HOMING = "homing";
constexpr std::int64_t SQUAT_FORWARD_START = 3;
constexpr std::int64_t SUPER_JUMP_BUMP_AMOUNT = 10;
constexpr std::int64_t SUPER_JUMP_BUMP_TICKS = 20;

bool names_a_jump(const std::string& name) {
  return name == "Jump" || name == "DoubleJump" || name == "SuperJump";
}

}  // namespace

FixedVec2 Jump::data_direction(const engine::Variant& jump_data) {
  const FixedVec2 xy = move_data::get_xy(jump_data);
  return xy_to_dir(xy.x, xy.y);
}

bool Jump::is_full_hop(const engine::Variant& jump_data) {
  const FixedVec2 dir = data_direction(jump_data);
  // Data (50, -50) has length 0.707 and is a full hop; (40, -50) has 0.64 and is a short one.
  return FixedMath::vec_len(dir.x, dir.y) > FULL_HOP_LENGTH;
}

bool Jump::is_full_hop() const { return is_full_hop(data); }

bool Jump::is_back() const {
  const std::int64_t x = move_data::get_int(data, "x").value_or(0);
  const std::int64_t facing = host ? host->get_facing_int() : 1;
  return x == 0 || (x > 0 ? 1 : -1) != facing;
}

bool Jump::is_squat() const {
  if (super_jump) return true;
  const Fighter* f = fighter();
  const bool outside_combo = !f || f->combo_count <= 0;
  // A forward full hop during a combo is the grounded full hop that launches without a squat.
  return air_type == AirType::Grounded && is_full_hop() && (is_back() || outside_combo);
}

void Jump::init() {
  if (!super_jump_speed_override.empty() && !Fixed::parse(super_jump_speed_override)) {
    engine::log_error(LOG, get_name() + ": super_jump_speed_override \"" + super_jump_speed_override +
                               "\" is no decimal number; the standard super jump speed is used");
    // With the text cleared, launch_speed() takes its empty branch rather than parsing bad text at
    // each launch.
    super_jump_speed_override.clear();
  }
  CharacterState::init();
}

void Jump::aim_at_opponent() {
  const Fighter* f = fighter();
  if (!f) return;
  FixedVec2 v = f->get_opponent_dir_vec(true);
  // A flat or downward aim becomes (0.94, -0.34) towards the facing, stored as x 94 and y -34 with
  // facing 1.
  if (v.y > HOMING_MIN_RISE) v = {Fixed::from_int(f->get_facing_int()) * HOMING_FLAT_X, HOMING_MIN_RISE};
  const FixedVec2 n = FixedMath::normalized_vec(v.x, v.y);
  const Fixed hundred = Fixed::from_int(100);
  // Whole hundredths, because move_data reads nothing but integers here; the length near 1 makes a
  // homing jump a full hop.
  data = engine::Dictionary{{"x", (n.x * hundred).to_int_round()}, {"y", (n.y * hundred).to_int_round()}};
}

StateResult Jump::_enter() {
  anim_name = SQUAT_ANIMATION;
  if (!data.is_dictionary()) {
    if (!data.is_nil() && !(data.is_string() && data.as_string() == HOMING))
      engine::log_warning(
          LOG, get_name() + ": jump data is neither a direction nor \"homing\"; aiming at the opponent");
    aim_at_opponent();
  }
  // Needs the final data, so it follows the aiming; jump() later ends the invulnerability begun
  // here.
  squat = is_squat();
  if (!squat) {
    if (Fighter* f = fighter()) f->start_throw_invulnerability();
  }
  return std::nullopt;
}

void Jump::set_interrupt_frames(bool full_hop, bool back) {
  // Grows a short list but keeps entries past the second.
  if (interrupt_frames.size() < 2) interrupt_frames.resize(2);
  const Fighter* f = fighter();
  const bool in_combo = f && f->combo_count > 0;
  if (squat) {
    interrupt_frames[0] = 14;
    interrupt_frames[1] = back ? 25 : 24;
  } else if (full_hop) {
    interrupt_frames[0] = 10;
    interrupt_frames[1] = 21;
  } else {
    interrupt_frames[0] = in_combo ? SHORT_HOP_COMBO_IASA : SHORT_HOP_IASA;
    interrupt_frames[1] = 18;
  }
}

StateResult Jump::_frame_0() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (!super_jump) interruptible_on_opponent_turn = true;
  // Cleared before the launch below, since jump() sets both holds again and may run within this
  // same frame.
  next_state_on_hold = false;
  next_state_on_hold_on_opponent_turn = false;
  const bool full_hop = is_full_hop();
  const bool back = is_back();
  squat = is_squat();
  // A forward squat starts at tick 3, so a plain one launches on the next tick and a super jump
  // after four.
  if (squat && !back) current_tick = SQUAT_FORWARD_START;
  if (back && f->combo_count == 0) {
    f->add_penalty(full_hop ? back_full_hop_sadness : back_short_hop_sadness);
    backdash_iasa = true;
    beats_backdash = false;
  } else {
    backdash_iasa = false;
    const Fighter* other = f->opponent();
    const auto* their_state = other ? node_cast<CharacterState>(other->current_state()) : nullptr;
    beats_backdash = !(their_state && their_state->beats_backdash);
    // May be decided again in _frame_1(), which reads the direction of the opponent's jump.
    if (their_state && names_a_jump(their_state->get_name())) queue_backdash_check = true;
  }
  if (squat) {
    jump_tick = super_jump ? SUPER_JUMP_LAUNCH_TICK : SQUAT_LAUNCH_TICK;
    anim_name = SQUAT_ANIMATION;
  } else {
    jump_tick = 1;
    jump();
  }
  if (!super_jump) set_interrupt_frames(full_hop, back);
  sfx_tick = jump_tick;
  return std::nullopt;
}

void Jump::check_opponent_retreat() {
  queue_backdash_check = false;
  const Fighter* f = fighter();
  const Fighter* other = f ? f->opponent() : nullptr;
  const StateInterface* their_state = other ? other->current_state() : nullptr;
  if (!their_state) return;
  const std::int64_t their_x = move_data::get_int(their_state->data, "x").value_or(0);
  // Their x is compared with this fighter's facing: with facing 1, x 60 counts as retreat and -60
  // as approach, while 0 counts as retreat.
  const bool they_retreat = their_x == 0 || (their_x > 0 ? 1 : -1) == f->get_facing_int();
  beats_backdash = they_retreat;
  if (beats_backdash) return;
  const auto* their_jump = dynamic_cast<const Jump*>(their_state);
  const bool their_super = their_jump && their_jump->super_jump;
  beats_backdash = is_full_hop() == (is_full_hop(their_state->data) || !their_super);
}

StateResult Jump::_frame_1() {
  if (queue_backdash_check && !is_back()) check_opponent_retreat();
  return std::nullopt;
}

StateResult Jump::_frame_4() {
  // Tick 4 here and 7 in _frame_7() mirror the two launch tick constants that _frame_0() puts in
  // jump_tick; change them together.
  if (squat && !super_jump) jump();
  return std::nullopt;
}

StateResult Jump::_frame_7() {
  if (squat && super_jump) jump();
  return std::nullopt;
}

Fixed Jump::launch_speed() const {
  if (!super_jump) return speed + BASE_JUMP_SPEED;
  if (super_jump_speed_override.empty()) return SUPER_JUMP_SPEED;
  return Fixed::parse(super_jump_speed_override).value_or(SUPER_JUMP_SPEED);
}

void Jump::jump() {
  Fighter* f = fighter();
  if (!f) return;
  f->end_throw_invulnerability();
  f->set_grounded(false);
  f->set_vel(f->get_vel().x * x_speed_preserved, Fixed::zero());
  const FixedVec2 dir = data_direction(data);
  const Fixed length = FixedMath::vec_len(dir.x, dir.y);
  // Shorter directions lose extra force: at speed 25.5, length 1 gives 25.5, but length 0.6 gives
  // 0.6 * 0.68 * 25.5, about 10.4.
  const Fixed shape = (length * length + Fixed::one()) / Fixed::from_int(2) * launch_speed();
  FixedVec2 force{dir.x * shape, dir.y * shape};
  if (!super_jump) {
    if (!particle_scene.empty()) spawn_particle_relative(particle_scene, {}, force);
  } else {
    spawn_particle_relative(STOMP_EFFECT);
    f->screen_bump({Fixed::zero(), -Fixed::one()}, Fixed::from_int(SUPER_JUMP_BUMP_AMOUNT),
                   Fixed::from_int(SUPER_JUMP_BUMP_TICKS) / Fixed::from_int(60));
  }
  force.y = force.y * y_modifier;
  force.x = force.x * x_modifier;
  const Fighter* other = f->opponent();
  // The reduction is waived in a combo against an airborne opponent, and for super jumps.
  if (!super_jump && (f->combo_count == 0 || (other && other->is_grounded())))
    force.y = force.y * GLOBAL_JUMP_MODIFIER;
  f->apply_force(force.x, force.y);
  force_x = force.x;
  force_y = force.y;
  interruptible_on_opponent_turn = true;
  next_state_on_hold = true;
  next_state_on_hold_on_opponent_turn = true;
}

StateResult Jump::_tick() {
  Fighter* f = fighter();
  if (!f || current_tick < jump_tick) return std::nullopt;
  const std::int64_t x = move_data::get_int(data, "x").value_or(0);
  const Fixed vy = f->get_vel().y;
  if (FixedMath::sign(force_x) == -f->get_facing_int() && x != 0) {
    anim_name = BACK_ANIMATION;
  } else if (fall_anim && vy > fall_anim_speed) {
    anim_name = FALL_ANIMATION;
  } else {
    anim_name = sprite_animation.empty() ? get_name() : sprite_animation;
  }
  f->apply_grav();
  if (super_jump && vy <= Fixed::zero() && current_tick <= SUPER_JUMP_FORCES_END_TICK) {
    f->apply_forces_no_limit();
  } else {
    f->apply_forces();
  }
  // The launch tick itself is excluded, so being grounded counts as a landing only afterwards.
  if (current_tick > jump_tick && f->is_grounded()) return std::string("Landing");
  return std::nullopt;
}

}  // namespace sim
