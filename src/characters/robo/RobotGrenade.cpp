/*
 * Runs a fused ball that fighters can strike around. The tick counts the fuse down, arms the
 * grenade near the end and explodes it at zero, which disables it and has its creator spawn a
 * separate explosion object. A strike replaces the old motion with a launch, updates the speed
 * tier and hit chain, and shortens the fuse if armed. GrenadeDefault handles bouncing, settling
 * and rolling, using the velocity it stored on the grenade the tick before. The owner's magnet and
 * combo flags are updated from contact, blocks and disabling.
 */
#include "characters/robo/RobotGrenade.h"

#include <algorithm>
#include "characters/robo/RoboBody.h"

#include "characters/robo/Robot.h"
#include "engine/ValueHash.h"
#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/object/HitboxData.h"
#include "sim/object/HitboxType.h"
#include "sim/object/MatchContext.h"

namespace characters::robo {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

constexpr std::int64_t BLINK_TICKS = 4;  // 0.064 s at 60 ticks a second, rounded

// A fighter stands for itself; another object is traced through get_fighter. The result is null if
// neither gives a Fighter.
sim::Fighter* owning_fighter(sim::BaseObj* obj) {
  if (!obj) return nullptr;
  if (auto* f = dynamic_cast<sim::Fighter*>(obj)) return f;
  return dynamic_cast<sim::Fighter*>(obj->get_fighter());
}

}  // namespace

// ---- Set-up ----

void RobotGrenade::init() {
  BaseProjectile::init();
  // Copied before a speed tier can overwrite the caps, since clearing the tier restores from these
  // copies.
  own_max_air_speed = chara.get_max_air_speed();
  own_max_fall_speed = chara.get_max_fall_speed();
}

// An empty name means the current state. Only the first hitbox is returned, and null covers an
// unknown state as well as one without boxes.
sim::Hitbox* RobotGrenade::state_hitbox(const std::string& state_name) const {
  auto* state = dynamic_cast<sim::ObjectState*>(state_name.empty() ? current_state() : get_state(state_name));
  if (!state || state->all_hitbox_nodes.empty()) return nullptr;
  return state->all_hitbox_nodes.front();
}

// ---- Arming and exploding ----

void RobotGrenade::activate() {
  // The tick calls this again on every low-fuse tick, so this return keeps the beep and the box
  // changes to one time.
  if (active) return;
  // Arming early cuts the fuse down to ACTIVATE_TIME; a shorter fuse is never lengthened.
  ticks_left = std::min(ticks_left, ACTIVATE_TIME);
  play_sound("Beep");
  active = true;
  if (sim::Hitbox* box = state_hitbox()) box->sdi_modifier = Fixed::zero();
  if (sim::Hitbox* box = state_hitbox("Active")) box->increment_combo = false;
}

void RobotGrenade::explode() {
  // Stops a second explosion from a grenade already disabled. Without a creator the grenade still
  // ends, but no explosion is spawned.
  if (disabled) return;
  const engine::Vector2i at = body_pos(*this);
  disable();
  if (BaseObj* maker = creator()) maker->spawn_object(EXPLOSION, at.x, at.y + EXPLOSION_Y, false);
}

void RobotGrenade::refresh() {
  // Clearing the latch before re-entering the state lets GrenadeDefault::_frame_1 put its hitbox
  // out again.
  hitbox_out = false;
  if (const std::string name = current_state_name(); !name.empty()) change_state(name);
}

bool RobotGrenade::indicator_visible() const {
  // Ticks 0 to 3 show the marker, 4 to 7 hide it, 8 to 11 show it again.
  return active && !disabled && (current_tick / BLINK_TICKS) % 2 == 0;
}

bool RobotGrenade::can_hit_cancel(const sim::BaseObj& fighter) const {
  // Once armed, only a fighter sharing the grenade's id may cancel; before that the flag alone
  // decides.
  if (active) return hit_cancel_on_hit && fighter.id == id;
  return hit_cancel_on_hit;
}

// ---- Per tick ----

void RobotGrenade::tick() {
  // Read before the base tick, so the fuse is held according to the hitlag at the start of this
  // tick.
  const bool in_hitlag = hitlag_ticks > 0;
  BaseProjectile::tick();
  if (disabled) return;
  if (!in_hitlag) {
    --ticks_left;
    if (ticks_left == PARRY_WINDOW_CLOSE_TICKS) has_projectile_parry_window = false;
    const sim::BaseObj* other = get_opponent();
    // A spent fuse waits while the opponent is in "Grabbed". The count goes on below zero, so the
    // explosion comes on the first counted tick after the grab.
    if (ticks_left <= 0 && !(other && other->current_state_name() == "Grabbed")) {
      explode();
      return;
    }
    if (ticks_left <= ACTIVATE_TIME) activate();
  }
  if (creator_hit_count > 0) {
    // Only unbroken ground contact counts: one airborne tick sets the count back to 0. This runs
    // during hitlag too.
    grounded_frames = is_grounded() ? grounded_frames + 1 : 0;
    if (grounded_frames >= GROUNDED_RESET_FRAMES) _clear_creator_hit_speed_boost();
  }
  const Fixed cap = _current_air_speed_cap();
  // Up is negative y, so this limits rising speed only: with a cap of 10, a y of -14 becomes -10.
  if (body_vel(*this).y < -cap) set_vel(body_vel(*this).x, -cap);
}

void RobotGrenade::disable() {
  const bool was_disabled = disabled;
  BaseProjectile::disable();
  if (was_disabled) return;
  // The owner is released only if it still points at this grenade, so another grenade's name and
  // magnet flags are left alone.
  if (Robot* r = robot_owner(*this); r && r->grenade_object == obj_name) {
    r->grenade_object.clear();
    r->magnetize_opponent = false;
    r->magnetize_opponent_blocked = false;
  }
}

// ---- Speed tiers ----

void RobotGrenade::_apply_creator_hit_speed_boost() {
  // Hit counts 1 to 4 map to indexes 0 to 3, and the clamp holds other counts to that range.
  const std::size_t tier = static_cast<std::size_t>(std::clamp<std::int64_t>(creator_hit_count, 1, 4) - 1);
  chara.set_max_air_speed(CREATOR_TIER_AIR_SPEEDS[tier]);
  chara.set_max_fall_speed(CREATOR_TIER_FALL_SPEEDS[tier]);
}

void RobotGrenade::_clear_creator_hit_speed_boost() {
  creator_hit_count = 0;
  grounded_frames = 0;
  chara.set_max_air_speed(own_max_air_speed);
  chara.set_max_fall_speed(own_max_fall_speed);
}

Fixed RobotGrenade::_current_air_speed_cap() const {
  if (creator_hit_count <= 0) return own_max_air_speed;
  return CREATOR_TIER_AIR_SPEEDS[static_cast<std::size_t>(std::min(creator_hit_count, CREATOR_HIT_COUNT_CAP) -
                                                          1)];
}

// ---- Hits ----

void RobotGrenade::hit_by(const sim::HitboxData& record) {
  BaseProjectile::hit_by(record);
  if (record.throw_ || disabled) return;
  if (record.hitbox_type == sim::HitboxType::Flip) {
    // A flip only mirrors the horizontal speed; state, tier, chain and fuse stay as they were.
    set_vel(-body_vel(*this).x, body_vel(*this).y);
    return;
  }
  reset_momentum();
  sim::BaseObj* attacker = obj_from_name(record.host);
  const bool by_creator = attacker && attacker->id == id;

  FixedVec2 dir = FixedMath::normalized_vec_times(get_hitbox_x_dir(record), record.dir_y,
                                                  record.knockback * KNOCKBACK_MULTIPLIER);
  // Positive y points down, so a grounded grenade struck with (3, 5) launches with (3, -5) instead
  // of being pushed into the floor.
  if (is_grounded() && dir.y > Fixed::zero()) dir.y = -dir.y;
  change_state("Active");
  apply_force(dir.x, dir.y);
  const FixedVec2 nudge = FixedMath::normalized_vec_times(dir.x, dir.y, Fixed::from_int(NUDGE_DISTANCE));
  move_directly(nudge.x, nudge.y);
  sim::Hitbox* active_box = state_hitbox("Active");
  if (attacker && active_box) active_box->add_hit_object(attacker->obj_name);

  if (by_creator) {
    // The robot's own hits climb the tiers up to the cap; a hit from anyone else drops the grenade
    // back to its own caps.
    creator_hit_count = std::min(creator_hit_count + 1, CREATOR_HIT_COUNT_CAP);
    grounded_frames = 0;
    _apply_creator_hit_speed_boost();
  } else if (creator_hit_count > 0) {
    _clear_creator_hit_speed_boost();
  }

  if (attacker) {
    sim::Fighter* fighter = owning_fighter(attacker);
    const sim::Fighter* other = fighter ? fighter->opponent() : nullptr;
    // The chain restarts at 0 for a new attacker id or while either fighter has a combo going. Two
    // hits in a row by the same id outside combos give 0, then 1.
    if (attacker->id != last_hit_by || (fighter && fighter->combo_count > 0) ||
        (other && other->combo_count > 0)) {
      last_hit_by = attacker->id;
      hits_chained = 0;
    } else {
      ++hits_chained;
    }
    hit_cancel_on_hit = fighter && fighter->combo_count > 0 && hits_chained == 0;
    if (fighter && attacker != fighter && active_box) active_box->add_hit_object(fighter->obj_name);
    // Directional influence applies only when the fighter strikes in person, not through another
    // object.
    if (fighter && attacker == fighter) {
      const Fixed influence = fighter->id == id ? CREATOR_DI_INFLUENCE : DI_INFLUENCE;
      // Each chained hit weakens the influence, and the floor of zero keeps a long chain from
      // reversing it. With a degradation of 0.25, an influence of 2 and one chained hit, the
      // amount is 0.75 * 2 = 1.5; a vertical input of 50 then adds 0.75.
      const Fixed amount = std::max(
          (Fixed::one() - DI_DEGRADATION_PER_HIT * Fixed::from_int(hits_chained)) * influence, Fixed::zero());
      const FixedVec2 di = fighter->current_di;
      const Fixed hundred = Fixed::from_int(100);
      const Fixed di_x = std::clamp(di.x, -hundred, hundred) / hundred * amount * DI_HORIZONTAL_MODIFIER;
      const Fixed di_y = std::clamp(di.y, -hundred, hundred) / hundred * amount;
      apply_force(di_x, di_y);
    }
  }
  if (active) {
    // A creator's hit takes a fixed amount off the fuse, while another's caps what is left. At 0
    // the next tick outside hitlag sets off the explosion, unless the opponent is grabbed.
    ticks_left =
        by_creator ? ticks_left - ARM_TIME_REDUCTION_ON_HIT : std::min(ticks_left, ARM_TIME_ON_OPPONENT_HIT);
    ticks_left = std::max<std::int64_t>(ticks_left, 0);
  }
}

void RobotGrenade::on_got_blocked() {
  BaseProjectile::on_got_blocked();
  if (active) {
    ticks_left = std::min(ticks_left, ARM_TIME_ON_OPPONENT_HIT);
  } else {
    set_vel(body_vel(*this).x * BLOCK_REBOUND, body_vel(*this).y);
  }
  if (Robot* r = robot_owner(*this); r && r->magnet_ticks_left > 0) {
    r->magnetize_opponent = true;
    r->magnetize_opponent_blocked = true;
  }
}

void RobotGrenade::_on_hit_something(sim::BaseObj& object, sim::ObjectHitbox& hitbox) {
  BaseProjectile::_on_hit_something(object, hitbox);
  if (!dynamic_cast<sim::Fighter*>(&object)) return;
  if (Robot* r = robot_owner(*this); r && r->magnet_ticks_left > 0) {
    r->magnetize_opponent = true;
    r->magnetize_opponent_blocked = false;
  }
}

std::uint32_t RobotGrenade::state_hash() const {
  // Fixed values go in as raw integers so the hash sees their exact bits. roll_frame is left out
  // because it serves only the view.
  engine::Array parts{static_cast<std::int64_t>(BaseProjectile::state_hash()),
                      ticks_left,
                      active,
                      hitbox_out,
                      creator_hit_count,
                      grounded_frames,
                      last_vel_x.raw(),
                      last_vel_y.raw(),
                      hits_chained,
                      last_hit_by};
  return engine::value_hash(parts);
}

// ---- GrenadeDefault ----

sim::StateResult GrenadeDefault::_frame_1() {
  auto* grenade = dynamic_cast<RobotGrenade*>(host);
  // The latch lives on the grenade, so changing states does not put the hitbox out again until
  // refresh clears it.
  if (!grenade || grenade->hitbox_out || all_hitbox_nodes.empty()) return std::nullopt;
  sim::Hitbox* box = all_hitbox_nodes.front();
  activate_hitbox(*box);
  grenade->hitbox_out = true;
  if (sim::BaseObj* thrower = grenade->creator()) box->add_hit_object(thrower->obj_name);
  return std::nullopt;
}

sim::StateResult GrenadeDefault::_tick() {
  auto* grenade = dynamic_cast<RobotGrenade*>(host);
  if (!grenade) return std::nullopt;
  const FixedVec2 v = body_vel(*grenade);
  // Uses the speed stored last tick to judge how hard the grenade came down.
  if (grenade->is_grounded() && grenade->last_vel_y > BOUNCE_THRESHOLD) {
    grenade->set_vel(v.x, grenade->last_vel_y * BOUNCE_MULTIPLIER);
    grenade->play_sound("Bounce");
  }
  sim::StateResult next;
  // The name test keeps a grenade already in "Default" from re-entering it every tick.
  if (current_tick > SETTLE_AFTER_TICK && FixedMath::vec_len(v.x, v.y) < SETTLE_SPEED &&
      get_name() != "Default")
    next = std::string("Default");
  const sim::MatchContext* match = grenade->match();
  const std::int64_t half_width = match ? match->stage_width : 0;
  const engine::Vector2i pos = body_pos(*grenade);
  if (half_width > 0 && std::abs(pos.x) >= half_width) {
    // The sign comes from the side, not from negating the speed: past the right wall both 6 and -6
    // become -6, so a grenade already heading inward is not sent back out.
    const Fixed back = FixedMath::abs(v.x) * Fixed::from_int(pos.x > 0 ? -1 : 1);
    grenade->set_vel(back, body_vel(*grenade).y);
    grenade->play_sound("Bounce");
  }
  // Stores v as read at the top, so a rebound set in this tick is not seen as the previous speed.
  grenade->last_vel_x = v.x;
  grenade->last_vel_y = v.y;
  if (!v.x.is_zero()) grenade->set_facing(FixedMath::sign(v.x));
  if (!all_hitbox_nodes.empty()) {
    sim::Hitbox* box = all_hitbox_nodes.front();
    // The box direction is relative to facing: moving at -5 with facing -1 gives 5, which is
    // forward.
    box->dir_x = v.x * Fixed::from_int(grenade->get_facing_int());
    box->dir_y = v.y;
  }
  // Adds up distance travelled and keeps the remainder after each step, with at most one animation
  // frame per tick.
  t += FixedMath::round(FixedMath::vec_len(v.x, v.y));
  if (t > ROLL_STEP) {
    t -= ROLL_STEP;
    grenade->roll_frame = anim_length > 0 ? (grenade->roll_frame + 1) % anim_length : 0;
  }
  return next;
}

void GrenadeDefault::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  ObjectState::_on_hit_something(obj, hitbox);
  if (auto* grenade = dynamic_cast<RobotGrenade*>(host); grenade && grenade->active) grenade->explode();
}

// ---- NadeExplosionDefault ----

sim::StateResult NadeExplosionDefault::_frame_0() {
  const Robot* r = host ? robot_owner(*host) : nullptr;
  if (!r || !r->nade_explosion_in_combo) return std::nullopt;
  // An explosion has already hit in this combo, so a grounded victim also goes to the aerial hurt
  // state.
  for (sim::Hitbox* box : all_hitbox_nodes) box->grounded_hit_state = "HurtAerial";
  return std::nullopt;
}

void NadeExplosionDefault::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  // Contact does not fizzle the explosion: it runs its whole lifetime.
  if (!dynamic_cast<sim::Fighter*>(&obj) || !host) return;
  (void)hitbox;
  if (Robot* r = robot_owner(*host)) r->nade_explosion_in_combo = true;
}

}  // namespace characters::robo
