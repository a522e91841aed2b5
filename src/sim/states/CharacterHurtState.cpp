/*
 * Holds what the hurt states share: reading the hit record on entry, working out knockback,
 * facing, hitstun and wall contact from it, and cleaning up on exit. _enter_shared loads the
 * record from the state data into hitbox, and the helpers that choose direction, animation, wall
 * slam and counter hit read that member, so they give meaningful answers only after entry.
 * store_hitbox writes the member back into the data. Most helpers tolerate a missing fighter by
 * returning a neutral value.
 */
#include "sim/states/CharacterHurtState.h"

#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/HitHeight.h"

namespace sim {

namespace {

constexpr const char* LOG = "CharacterHurtState";
constexpr const char* HITBOX_KEY = "hitbox";

// Grabs are the fighter's own concern, reached by name as the character state does; a fighter without
// the operation holds no one.
void release_opponent(Fighter& fighter) {
  if (!fighter.has_method("release_opponent")) return;
  engine::CallResult result = fighter.call("release_opponent", {});
  // A failed call is logged and the hurt state carries on.
  if (!result) engine::log_error(LOG, "release_opponent failed: " + result.error());
}

}  // namespace

void CharacterHurtState::on_enter_tree() {
  CharacterState::on_enter_tree();
  // Set after the base call, so nothing done there can override it.
  is_hurt_state = IS_HURT_STATE;
}

// ---- Hitstun ----

std::int64_t CharacterHurtState::hitstun_modifier(const HitboxData& record) const {
  return record.counter_hit ? COUNTER_HIT_ADDITIONAL_HITSTUN_FRAMES : 0;
}

std::int64_t CharacterHurtState::global_hitstun_modifier(std::int64_t ticks) const {
  const Fighter* f = fighter();
  if (!f) return ticks;
  // Fixed-point arithmetic with a final rounding: 15 ticks at a modifier of 0.8 give 12.
  return (Fixed::from_int(ticks) * f->global_hitstun_modifier).to_int_round();
}

std::int64_t CharacterHurtState::brace_shave_hitstun(std::int64_t hitstun) const {
  return (Fixed::from_int(hitstun) * Fighter::SUCCESSFUL_BRACE_HITSTUN_MODIFIER).to_int_round();
}

std::int64_t CharacterHurtState::di_shave_hitstun(std::int64_t hitstun, Fixed /*hitbox_dir_x*/,
                                                  Fixed /*hitbox_dir_y*/) const {
  // The directions are ignored here and the hitstun comes back whole.
  return hitstun;
}

// ---- Knockback direction ----

FixedVec2 CharacterHurtState::get_vacuum_dir(const HitboxData& record) const {
  const Fighter* f = fighter();
  if (!f || !f->obj_from_name(record.host)) return {};
  const engine::Vector2i pos = f->get_pos();
  // Points from this fighter to the recorded position: a record at x 100 and a fighter at x 60
  // give +40 before normalizing, a pull to the right. If the record's host name finds no object,
  // the result above is the zero vector.
  return FixedMath::normalized_vec(Fixed::from_int(record.pos_x - pos.x),
                                   Fixed::from_int(record.pos_y - pos.y));
}

Fixed CharacterHurtState::get_x_dir(const HitboxData& record) const {
  const Fighter* f = fighter();
  return f ? f->get_hitbox_x_dir(record) : record.dir_x;
}

FixedVec2 CharacterHurtState::knockback_dir(Fixed x, Fixed y) const {
  // Vacuum wins when both flags are set. Sending away is the same vector negated, and without
  // either flag the caller's x and y pass through.
  if (hitbox.vacuum) return get_vacuum_dir(hitbox);
  if (hitbox.send_away_from_center) {
    const FixedVec2 toward = get_vacuum_dir(hitbox);
    return {-toward.x, -toward.y};
  }
  return {x, y};
}

void CharacterHurtState::face_against(Fixed x) {
  Fighter* f = fighter();
  if (!f) return;
  // A hit decides the facing even over a pending reverse; a rounded 0 is not a facing and gives 1.
  f->set_facing(-FixedMath::sign(Fixed::from_int(x.to_int_round())), true);
}

bool CharacterHurtState::wall_slam_allowed() const {
  const Fighter* f = fighter();
  return hitbox.wall_slam && f && f->wall_slams < Fighter::MAX_WALL_SLAMS;
}

void CharacterHurtState::take_counter_hit() {
  counter = hitbox.counter_hit;
  if (!counter) return;
  if (Fighter* f = fighter(); f && f->opponent()) f->opponent()->counterhit_this_turn = true;
}

CharacterHurtState::BOUNCE CharacterHurtState::wall_hit() const {
  const Fighter* f = fighter();
  // A stage width of 0 is a stage without walls.
  if (!f || f->stage_width <= 0) return BOUNCE::NO_BOUNCE;
  const BoxAabb c = f->get_collision_box();
  const Fixed vx = f->get_vel().x;
  // A wall counts only while the fighter moves into it, so one that touches the wall but is
  // already moving away gets no bounce. With a stage_width of 300 the left wall is met at x1 <=
  // -300 and the right one at x2 >= 300.
  if (c.x1 <= -f->stage_width && vx < Fixed::zero()) return BOUNCE::LEFT_WALL;
  if (c.x2 >= f->stage_width && vx > Fixed::zero()) return BOUNCE::RIGHT_WALL;
  return BOUNCE::NO_BOUNCE;
}

std::string CharacterHurtState::grounded_hurt_animation() const {
  switch (hitbox.hit_height) {
    case HitHeight::High:
      return "HurtGroundedHigh";
    case HitHeight::Low:
      return "HurtGroundedLow";
    default:
      return "HurtGroundedMid";
  }
}

void CharacterHurtState::set_animation(const std::string& name) {
  sprite_animation = name;
  // Both names are set so that the state's setting and the animation in use agree.
  anim_name = name;
}

// ---- The record in the state data ----

HitboxData CharacterHurtState::read_hitbox() const {
  const engine::Variant record =
      data.is_dictionary() ? data.as_dictionary().get(HITBOX_KEY) : engine::Variant();
  // A missing or unreadable record is logged and replaced by a default HitboxData, so entry
  // continues.
  if (!record.is_dictionary()) {
    engine::log_error(LOG, get_name() + ": entered without a hit record under \"hitbox\"");
    return {};
  }
  engine::Expected<HitboxData> parsed = HitboxData::from_dictionary(record.as_dictionary());
  if (!parsed) {
    engine::log_error(LOG, get_name() + ": unreadable hit record: " + parsed.error());
    return {};
  }
  return *parsed;
}

void CharacterHurtState::store_hitbox() {
  // A fresh dictionary: the caller's data may share storage with what it passed in.
  engine::Dictionary updated =
      data.is_dictionary() ? data.as_dictionary().duplicate(false) : engine::Dictionary();
  updated.set(HITBOX_KEY, hitbox.to_dictionary());
  data = updated;
}

// ---- Life cycle ----

StateResult CharacterHurtState::_enter_shared() {
  Fighter* f = fighter();
  if (f) {
    f->blocked_hitbox_plus_frames = 0;
    f->feinting = false;
    release_opponent(*f);
  }
  // Read before the family's entry below, so that code already finds the new record in hitbox and
  // not the one from an earlier hit.
  hitbox = read_hitbox();
  if (f) {
    if (hitbox.disable_collision) f->colliding_with_opponent = false;
    if (f->penalty_ticks <= 0) f->refresh_air_movements();
    f->busy_interrupt = true;
    f->clear_buffer();
  }
  StateResult result = CharacterState::_enter_shared();
  // Set after the family's entry, so it holds whatever that entry does to the flag.
  if (f) f->brace_effect_applied_yet = true;
  return result;
}

StateResult CharacterHurtState::_tick_shared() {
  // The family's tick runs for its frame operations, schedules and flags; a hurt state leaves only by
  // its own rules.
  CharacterState::_tick_shared();
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  // Repeated on each of the opening ticks, in addition to the release on entry.
  if (current_tick < RELEASE_OPPONENT_TICKS) release_opponent(*f);
  // Tick 0 also satisfies this, so smoke can appear at once if the fighter is fast enough.
  if (current_tick % SMOKE_FREQUENCY == 0) emit_knockback_smoke();
  return std::nullopt;
}

void CharacterHurtState::emit_knockback_smoke() {
  const Fighter* f = fighter();
  if (!f) return;
  const FixedVec2 v = f->get_vel();
  // The length covers both axes, and a speed exactly at the threshold makes no smoke.
  if (FixedMath::vec_len(v.x, v.y) <= SMOKE_SPEED) return;
  const engine::Vector2i offset = f->hurtbox_pos_relative();
  spawn_particle_relative(KNOCKBACK_SMOKE_EFFECT, {Fixed::from_int(offset.x), Fixed::from_int(offset.y)});
}

void CharacterHurtState::_exit_shared() {
  // The hurt state's own flags are cleared before the family's exit runs.
  guard_broken = false;
  if (Fighter* f = fighter()) {
    f->hit_out_of_brace = false;
    f->start_sadness_immunity();
  }
  CharacterState::_exit_shared();
}

}  // namespace sim
