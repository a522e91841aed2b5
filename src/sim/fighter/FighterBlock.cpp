// Fighter: blocking and perfect parries of a caught hit, chip damage, block stun and advantage,
// pushback, push blocks, block cancels and the guard break.

#include <algorithm>

#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterHooks.h"
#include "sim/fighter/FighterMoveState.h"
#include "sim/fighter/FighterParryState.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/object/HitboxData.h"
#include "sim/object/MatchContext.h"
#include "sim/state/ObjectState.h"

namespace sim {

namespace {

constexpr const char* LOG = "Fighter";
constexpr const char* PARRY_EFFECT = "res://fx/ParryEffect";
constexpr const char* FLAWED_PARRY_EFFECT = "res://fx/FlawedParryEffect";

// The product is rounded back to a whole number, so 10 scaled by 0.5 gives 5.
std::int64_t scaled(std::int64_t amount, Fixed factor) {
  return (Fixed::from_int(amount) * factor).to_int_round();
}
std::int64_t sign_of(std::int64_t n) { return (n > 0) - (n < 0); }

// A chosen timing of 20 or more means "late": any hit after that many ticks of the turn is in time.
constexpr std::int64_t LATE_PARRY_TIMING = 20;
// The freeze is a quarter of the block hitlag, so this cap only bites above 80 ticks of it; 12
// ticks freeze for 3.
constexpr std::int64_t MAX_BLOCK_FREEZE = 20;
const Fixed HALF = Fixed::from_text("0.5");
const Fixed CHIP_METER_GAIN_MODIFIER = Fixed::from_text("0.6");
const Fixed CHIP_DAMAGE_TAKEN_METER_MODIFIER = Fixed::from_text("2.0");

// Missing or malformed data reads as 0, which is the same as a chosen count of 0.
std::int64_t chosen_timing(const ObjectState& state) {
  if (!state.data.is_dictionary()) return 0;
  const engine::Variant timing = state.data.as_dictionary().get("Melee Parry Timing");
  if (!timing.is_dictionary()) return 0;
  const engine::Variant count = timing.as_dictionary().get("count");
  return count.is_int() ? count.as_int() : 0;
}

FighterMoveState* move_state_of(const BaseObj* object) {
  return object ? move_of(object->current_state()) : nullptr;
}

// The parry behind the fighter's current move, when it is one.
const FighterParryState* parry_of(const Fighter& fighter) {
  const FighterMoveState* move = move_of(fighter.current_state());
  return move ? move->move_parry() : nullptr;
}

}  // namespace

// False whenever the current move is no parry, so callers need not test for that first.
bool Fighter::can_parry_hitbox(const HitboxData& record) const {
  const FighterParryState* parry = parry_of(*this);
  return parry && parry->parry_can_catch(record);
}

bool Fighter::fighter_can_parry_hitbox(const Hitbox& hitbox) const {
  // The parry states judge a hit by its height alone; a full record would run the hitbox's
  // counter-hit test against us.
  HitboxData record;
  record.hit_height = hitbox.hit_height;
  record.throw_ = hitbox.throw_;
  return can_parry_hitbox(record);
}

bool Fighter::in_push_block() const {
  const FighterParryState* parry = parry_of(*this);
  return parry && parry->parry_is_grounded() && parry->parry_is_push_block();
}

// Settles a caught hit in stages: first whether the parry is perfect, then a possible guard break,
// which returns early, then the bookkeeping both outcomes share. A plain block pays chip, stun and
// pushback and returns; only a perfect parry reaches the meter gain and parry effect at the end.
void Fighter::block_hitbox(const HitboxData& record, bool force_parry, bool force_block,
                           bool ignore_guard_break, bool autoblock_armor) {
  FighterMoveState* move = move_of(current_state());
  FighterParryState* parry = move ? move->move_parry() : nullptr;
  Fighter* attacker = opponent();
  if (!parry || !attacker || !match()) {
    engine::log_error(LOG, obj_name + ": a hit can only be blocked in a parry state against an opponent");
    return;
  }
  // A host that no longer exists counts as a projectile, so every later use of host has to allow
  // for null.
  BaseObj* host = match()->find_object(record.host);
  const bool projectile = !(host && host->is_in_group("Fighter"));
  ObjectState& state = move->move_node();
  const bool grounded_parry = parry->parry_is_grounded();
  const bool push = parry->parry_is_push_block();
  // Against the guarded height before the outcome changes it.
  const bool right_height = parry->parry_matches_guarded_height(record);
  // Plus frames left from an earlier block shift the tick that must be matched: a chosen 5 with 3
  // on our side and 0 on the attacker's needs tick 8. This has to be read before the block branch
  // overwrites our own count.
  const std::int64_t timing =
      chosen_timing(state) + (blocked_hitbox_plus_frames - attacker->blocked_hitbox_plus_frames);
  state_interruptable = false;
  FighterMoveState* attacker_state = move_state_of(attacker);
  // Read now because the attacker's feinting flag is cleared further down, before the hit is fully
  // settled.
  const bool attacker_feinting = (attacker_state && attacker_state->move_feinting()) || attacker->feinting;

  bool perfect = false;
  if (!projectile && grounded_parry) {
    // The attacker's remaining hitlag counts as elapsed time: turn frame 6 with 2 ticks of hitlag
    // matches a timing of 8. The match is exact, except for a late timing, which compares
    // turn_frames alone, and a burst during a combo, which passes with any timing.
    const std::int64_t actual = turn_frames + attacker->hitlag_ticks;
    const bool in_window = actual == timing ||
                           (timing >= LATE_PARRY_TIMING && turn_frames >= LATE_PARRY_TIMING) ||
                           (record.hitbox_type == HitboxType::Burst && combo_count > 0);
    const bool requirement_without_height = can_perfect_parry() && !parry->parry_whiffed_block() &&
                                            (attacker_feinting || initiative) && record.parriable;
    const bool requirement = requirement_without_height && parry->parry_matches_height(record);
    // Only the first hit is recorded, since -1 means nothing has been noted yet. Height is left
    // out of the condition so that a hit guarded at the wrong height is still noted; every height
    // other than Low is stored as "High".
    if (is_ghost && requirement_without_height && !push && ghost_blocked_melee_attack == -1) {
      ghost_blocked_melee_attack = actual;
      ghost_wrong_block = record.hit_height == HitHeight::Low ? "Low" : "High";
    }
    // always_perfect_parry skips timing, height and the blocked_last_hit bar, while an earned
    // parry needs them all. A feint_parriable attacker then overrides even parry_can_perfect.
    perfect = parry->parry_can_perfect() && ((can_perfect_parry() && always_perfect_parry) ||
                                             (in_window && requirement && !blocked_last_hit));
    if (attacker->feint_parriable) perfect = true;
  } else if (!projectile) {
    // A parry that is not grounded has no timing or height to match, but the hit must be parriable
    // even under always_perfect_parry.
    perfect = parry->parry_can_perfect() &&
              (always_perfect_parry || attacker_feinting || (initiative && !blocked_last_hit) ||
               parried_last_state) &&
              record.parriable;
  } else {
    const bool always_parriable = host && host->always_parriable;
    const bool has_window = !host || host->has_projectile_parry_window;
    // Projectiles are judged by how long the parry state has run, not by the chosen timing, and a
    // push block never parries them perfectly.
    perfect = parry->parry_can_perfect() && !push &&
              (always_parriable || always_perfect_parry || parried_last_state ||
               (state.current_tick < PROJECTILE_PERFECT_PARRY_WINDOW && has_window));
    if (is_ghost && ghost_blocked_melee_attack == -1) {
      ghost_blocked_melee_attack = state.current_tick + 1;
      ghost_projectile_parry = perfect;
      ghost_wrong_block.clear();
    }
  }
  // The order gives force_block the last word when both flags are set.
  if (force_parry) perfect = true;
  if (force_block) perfect = false;

  if (perfect) {
    parried_last_state = true;
    last_parry_tick = current_tick;
    style_aura_perfect_parry_tick = current_tick;
    if (!projectile && !record.block_punishable) {
      if (record.hitbox_type == HitboxType::Burst) {
        parried_burst_combo = true;
      } else {
        parry_combo = true;
      }
    }
  } else {
    // Once set, this bars a grounded parry from being perfect through timing on the next hit, and
    // an air parry from being perfect through initiative.
    blocked_last_hit = true;
    blocked_last_turn = true;
    start_throw_invulnerability();
    // last_turn_block must still hold its earlier value here; the plain block below sets it, and
    // testing it after that would rule out every guard break.
    const bool guard_breaks = !projectile && !last_turn_block && initiative && record.guard_break &&
                              !ignore_guard_break && !guard_break_in_progress &&
                              !parry->parry_whiffed_block() && attacker->can_guard_break();
    if (guard_breaks) {
      HitboxData forced = record;
      forced.damage_proration = std::max(record.guard_break_proration, record.damage_proration);
      // The flag is up only around hit_by, so a block reached from inside that call cannot start a
      // second guard break.
      guard_break_in_progress = true;
      hit_by(forced, true);
      guard_break_in_progress = false;
      // The state is fetched again because hit_by may have replaced the parry state. Only a state
      // that has a guard_broken value gets the mark.
      StateInterface* now = current_state();
      if (now && !now->get("guard_broken").is_nil()) {
        now->set("guard_broken", true);
        guard_broken_this_turn = true;
      }
      return;
    }
  }

  if (!projectile) {
    attacker->feinting = false;
    if (perfect) {
      attacker->got_parried = true;
      if (attacker_state) attacker_state->move_set_interruptible_on_opponent_turn(false);
    } else {
      attacker->got_blocked = true;
      on_blocked_melee_attack();
    }
    if (!grounded_parry && attacker_state) attacker_state->move_set_feinting(false);
  }

  // Set for both outcomes so the shared steps see a caught hit; a plain block clears it again near
  // its end.
  parried = true;
  hitlag_ticks = 0;
  parried_hitboxes.push_back(record.name);

  const FixedVec2 particle_location = parry->parry_particle_location();
  // The parry's particle offset is mirrored with facing: an x of 10 becomes -10 when the facing is
  // -1.
  const FixedVec2 offset{particle_location.x * Fixed::from_int(get_facing_int()), particle_location.y};
  parry->parry_take_pose(record.hit_height == HitHeight::Low || !is_grounded());
  // A gain of -1 in the record selects the default PARRY_METER; 0 is a real value and gives none.
  const std::int64_t parry_meter = record.parry_meter_gain == -1 ? PARRY_METER : record.parry_meter_gain;
  parry->parry_record(perfect);

  if (!perfect) {
    last_turn_block = true;
    // A divisor below 1 from a character's settings would divide by zero: it counts as 1.
    const std::int64_t melee_divisor = std::max<std::int64_t>(parry_chip_divisor, 1);
    const std::int64_t divisor =
        projectile ? std::max<std::int64_t>(parry_chip_projectile_divisor, 1) : melee_divisor;
    // The division drops its remainder before the modifier applies: 110 damage with a divisor of 4
    // and a modifier of 2 chips 54, not 55.
    std::int64_t chip = scaled(record.damage / divisor, record.chip_damage_modifier);
    if (push) chip = scaled(chip, PUSH_BLOCK_CHIP_MODIFIER);
    // A wrong height adds half as much again, always by the melee divisor and after the push block
    // reduction, which therefore does not shrink it. With 80 damage, a divisor of 4 and a modifier
    // of 1, chip is 20 + 10 = 30.
    if (!right_height) chip += scaled(record.damage / melee_divisor, HALF * record.chip_damage_modifier);
    if (!autoblock_armor) {
      take_damage(chip, 0, CHIP_METER_GAIN_MODIFIER, 0, CHIP_DAMAGE_TAKEN_METER_MODIFIER);
    }
    attacker->gain_super_meter(parry_meter / 6);
    const std::int64_t block_hitlag = record.hitlag_ticks + 1;

    if (!projectile) {
      block_used_air_movement = true;
      if (autoblock_armor) attacker->hitlag_ticks = 0;
      if (attacker_state) {
        // The block lasts as long as the attack.
        state.anim_length = attacker_state->move_node().anim_length;
        state.endless = attacker_state->move_node().endless;
        move->move_set_iasa_at(attacker_state->move_iasa_at());
        // The tick restarts so that the length copied from the attack is counted from the moment
        // of the block.
        state.current_tick = 0;
      }
      attacker->on_attack_blocked();
      if (attacker_state) attacker_state->move_mark_blocked();
      // The blocker gets the same number of ticks through set_block_stun below, so a melee block
      // holds both sides equally and the advantage is carried separately by the plus frames.
      attacker->blockstun_ticks += block_hitlag;
      attacker->add_penalty(-10);
      if (attacker->feints < attacker->num_feints) ++attacker->feints;
      if (!(record.looping && !record.cancellable) && record.block_cancel_allowed &&
          attacker->can_block_cancel()) {
        move->move_enable_interrupt();
        if (!record.block_punishable || autoblock_armor) {
          if (attacker_state) attacker_state->move_set_interruptible_on_opponent_turn(true);
          // While this stays set, the attacker cannot be guard broken if it has to block next.
          attacker->last_turn_block = true;
        }
      }
      const std::int64_t dir = get_opponent_dir();
      // Drops only the speed that carries the blocker towards the opponent; vertical speed and
      // movement away are kept.
      if (sign_of(FixedMath::sign(chara.get_vel_x())) == dir) set_vel(Fixed::zero(), chara.get_vel_y());
      Fixed pushback = record.block_pushback_modifier;
      if (record.block_pushback_reversible) {
        const std::int64_t side = sign_of(record.pos_x - get_pos().x);
        // The hitbox lies on the side it faces, so it points away from the blocker and the push is
        // turned round. A push block undoes a negative result below.
        if ((side == -1 && record.facing == "Left") || (side == 1 && record.facing == "Right")) {
          pushback = pushback * -record.block_reverse_pushback_modifier;
        }
      }
      if (push && pushback < Fixed::zero()) pushback = -pushback;
      // A direction of 0 would make the divisor zero. With the opponent at +1, knockback 10,
      // divisor 2 and pushback 1, the force is -5, away from the opponent; the attacker's own
      // recoil uses twice the divisor and is 2.5.
      if (dir != 0) {
        Fixed force = record.knockback / (Fixed::from_int(dir) * -parry_knockback_divisor) * pushback;
        if (!is_grounded()) force = force * AIR_BLOCK_PUSHBACK_MODIFIER;
        apply_force(force, Fixed::zero());
      }
      attacker->apply_force_relative(
          record.knockback / (parry_knockback_divisor * Fixed::from_int(-2)) * pushback, Fixed::zero());
    }
    if (push) {
      // A push block against a distant projectile spares the fighter who sent it, though the
      // projectile itself is still notified.
      if (!projectile || get_opponent_distance() <= PUSH_BLOCK_DIST) {
        attacker->apply_force(Fixed::from_int(attacker->get_opponent_dir()) * PUSH_BLOCK_FORCE,
                              Fixed::zero());
        attacker->on_got_push_blocked();
      }
      if (projectile && host) host->on_got_push_blocked();
    }
    // This is a starting value: set_block_stun replaces it when the total is positive and leaves
    // it alone otherwise.
    blocked_hitbox_plus_frames = BASE_PLUS_FRAMES;
    move->move_set_interruptible_on_opponent_turn(true);

    std::int64_t total = record.plus_frames;
    if (!right_height) total += WRONG_HIT_HEIGHT_ADDITIONAL_PLUS_FRAMES;
    if (push) total += PUSH_BLOCK_ADVANTAGE_PENALTY;
    if (!projectile) {
      total += BASE_PLUS_FRAMES;
      if (!is_grounded()) total += VS_AERIAL_ADDITIONAL_PLUS_FRAMES;
    }
    // The explicit 0 for projectiles matters, because leaving the argument out would use the total
    // as stun.
    set_block_stun(total, projectile ? 0 : block_hitlag);

    const engine::Vector2i pos = get_pos();
    spawn_particle_effect(FLAWED_PARRY_EFFECT,
                          {Fixed::from_int(pos.x) + offset.x, Fixed::from_int(pos.y) + offset.y});
    parried = false;
    if (projectile) {
      // The fixed divisor on purpose: a grounded parry's lighter divisor is for melee pushback only.
      apply_force_relative(record.knockback / -PARRY_KNOCKBACK_DIVISOR * record.block_pushback_modifier,
                           Fixed::zero());
    }
    play_sound("Block2");
    play_sound("Block3");
    if (host) {
      host->on_got_blocked();
      host->on_got_blocked_by(*this);
    }
    on_blocked_something();
    if (const auto* attacking_fighter = dynamic_cast<const Fighter*>(host);
        attacking_fighter && attacking_fighter->enable_extra_aesthetic_hitstop) {
      const Fixed freeze = Fixed::from_int(block_hitlag) * Fixed::from_text("0.25");
      global_hitlag(std::min(freeze, Fixed::from_int(MAX_BLOCK_FREEZE)));
    }
    if (record.hitbox_type == HitboxType::Flip) set_facing(-get_facing_int(), true);
    return;
  }

  // Of a parry meter of 60, a melee parry earns all 60 and a projectile parry 20, while a plain
  // block gives the attacker 10.
  if (!projectile) {
    gain_super_meter(parry_meter);
    add_penalty(-20);
  } else {
    add_penalty(-10);
    gain_super_meter(parry_meter / 3);
  }
  if (host) {
    host->on_got_parried();
    host->on_got_parried_by(*this);
  }
  parry_effect(offset);
  parried_signal.emit();
  on_parried();
}

// A positive total favours the attacker. A total of 4 stores -4 for the blocker and 4 for the
// attacker as advantage, and 4 as the blocker's plus frames; a total of -3 gives the attacker 3
// plus frames instead. Those counts shift the parry timing in block_hitbox. Without block_hitlag
// the total itself is added as stun.
void Fighter::set_block_stun(std::int64_t total_plus_frames, std::optional<std::int64_t> block_hitlag) {
  const std::int64_t stun = block_hitlag.value_or(total_plus_frames);
  Fighter* attacker = opponent();
  last_block_advantage = -total_plus_frames;
  has_block_advantage = true;
  if (attacker) {
    attacker->last_block_advantage = total_plus_frames;
    attacker->has_block_advantage = true;
  }
  if (total_plus_frames > 0) {
    blocked_hitbox_plus_frames = total_plus_frames;
  } else if (total_plus_frames < 0 && attacker) {
    attacker->blocked_hitbox_plus_frames = -total_plus_frames;
  }
  blockstun_ticks += stun;
}

// Unless absolute is set, location is an offset from the fighter's position; block_hitbox passes
// one already mirrored for facing.
void Fighter::parry_effect(FixedVec2 location, bool absolute) {
  FixedVec2 position = location;
  if (!absolute) {
    const engine::Vector2i pos = get_pos();
    position = {Fixed::from_int(pos.x) + location.x, Fixed::from_int(pos.y) + location.y};
  }
  spawn_particle_effect(PARRY_EFFECT, position);
  play_sound("Parry2");
  play_sound("Parry");
}

// Characters that extend this call it first, so the hook fires for every character.
void Fighter::on_parried() {
  if (FighterHooks* surface = fighter_hooks()) surface->parried();
}

// block_hitbox calls this only for a melee hit that was neither perfectly parried nor turned into
// a guard break, so a broken guard does not mark a blockstring here.
void Fighter::on_blocked_melee_attack() {
  blocked_melee_attack.emit();
  in_blockstring = true;
}

}  // namespace sim
