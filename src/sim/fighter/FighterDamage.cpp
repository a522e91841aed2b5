// Fighter: damage, combo counting and scaling, and knockback steering.

#include <algorithm>

#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/HitboxData.h"
#include "sim/object/MatchContext.h"

namespace sim {

namespace {

std::int64_t round_fixed(Fixed value) { return value.to_int_round(); }

// Rounds to a whole number on every call, so chained factors in take_damage round step by step and
// their order can change the result.
std::int64_t scaled(std::int64_t amount, Fixed factor) {
  return round_fixed(Fixed::from_int(amount) * factor);
}

}  // namespace

// Picks whose combo count scales the damage: the fighter's own for a self hit, otherwise the
// opponent's. The result is null when there is no opponent.
const Fighter* Fighter::comboing_fighter(bool self_hit) const { return self_hit ? this : opponent(); }

// ---- Damage ----

void Fighter::take_damage(std::int64_t damage, std::int64_t minimum, Fixed meter_gain_modifier,
                          std::int64_t combo_scaling_offset, Fixed damage_taken_meter_gain_modifier,
                          bool self_hit, bool armor_block) {
  const Fighter* comboing = comboing_fighter(self_hit);
  // Taken before hp drops and before the zero-damage exit, so even a harmless opening hit resets
  // the trailing bar.
  if (!comboing || comboing->combo_count == 0) trail_hp = visual_hp().to_int_trunc();
  if (damage == 0) return;
  // Uses the raw damage, so combo scaling does not reduce burst gain.
  gain_burst_meter(damage / BURST_ON_DAMAGE_AMOUNT);

  std::int64_t d = std::max<std::int64_t>(combo_stale_damage(damage, combo_scaling_offset, self_hit), 1);
  // The minimum bounds combo scaling only; the guts, parry and penalty factors below can still
  // take the damage under it.
  d = std::max(d, minimum);
  d = std::max<std::int64_t>(guts_stale_damage(d), 1);
  Fighter* other = opponent();
  if (!self_hit && other) {
    // When both flags are set, the burst scaling replaces the parry scaling; they do not stack.
    if (other->parried_burst_combo) {
      d = scaled(d, burst_parry_combo_scaling);
    } else if (other->parry_combo) {
      d = scaled(d, parry_combo_scaling);
    }
  }
  d = scaled(d, get_penalty_damage_modifier());

  // Meter is worked out before damage_taken_modifier and global_damage_modifier, so those settings
  // change health lost but not meter gained.
  if (!self_hit && other) other->gain_super_meter(scaled(d / DAMAGE_SUPER_GAIN_DIVISOR, meter_gain_modifier));
  gain_super_meter(scaled(d / DAMAGE_TAKEN_SUPER_GAIN_DIVISOR, damage_taken_meter_gain_modifier));

  // One rounding of the double product.
  d = round_fixed(Fixed::from_int(d) * damage_taken_modifier * global_damage_modifier);
  // Counts the full hit, even beyond the health left: at hp 30, a hit of 50 adds 50.
  if (!self_hit && other) other->combo_damage += d;
  hp -= d;
  // Comes after the penalty factor was read, so this hit is still scaled by the old penalty.
  add_penalty(-25);

  // Has to precede the tests for exactly 0, or a hit that overshoots would get past the armor and
  // push-block rescue to 1 hp.
  if (hp < 0) hp = 0;
  if (hp == 0 && (has_armor() || has_autoblock_armor() || armor_block)) hp = 1;
  if (hp == 0 && in_push_block()) hp = 1;
}

// A quadratic fall from 1 at count 0 to 0.2 at 15 and beyond. Count 4 gives 11/15 squared, about
// 0.538, times 0.8 plus 0.2, about 0.63.
Fixed Fighter::get_combo_stale(std::int64_t count) {
  const Fixed ratio = Fixed::from_int(MAX_STALES - std::min(count, MAX_STALES)) / Fixed::from_int(MAX_STALES);
  return (Fixed::one() - MIN_STALE_MODIFIER) * (ratio * ratio) + MIN_STALE_MODIFIER;
}

std::int64_t Fighter::combo_stale_damage(std::int64_t damage, std::int64_t combo_scaling_offset,
                                         bool self_hit) const {
  const Fighter* s = comboing_fighter(self_hit);
  if (!s) return damage;
  const std::int64_t proration = s->combo_count > 1 ? s->combo_proration : 0;
  // The first hit is unscaled because of the -1. Combo count 3 with proration 2 and no offset
  // gives 4, so 100 damage becomes 63. The clamp stops a large offset from pushing the factor
  // above 1.
  const std::int64_t n = std::max<std::int64_t>(s->combo_count - combo_scaling_offset + proration - 1, 0);
  return scaled(damage, get_combo_stale(n));
}

Fixed Fighter::get_guts() const {
  Fixed factor = Fixed::one();
  const Fixed health = Fixed::from_int(hp) / Fixed::from_int(MAX_HEALTH);
  for (const auto& [fraction, reduction] : GUTS_REDUCTIONS) {
    if (health <= fraction) factor = reduction;
  }
  return factor;
}

std::int64_t Fighter::guts_stale_damage(std::int64_t damage) const { return scaled(damage, get_guts()); }

Fixed Fighter::get_penalty_damage_modifier() const {
  if (in_sadness()) return Fixed::from_text("1.5");
  if (penalty < 20) return Fixed::one();
  // Rises evenly from 1 at penalty 20 to 1.5 at 75; penalty 42 gives 22/55, so a factor of 1.2.
  const Fixed over = Fixed::from_int(penalty - 20) / Fixed::from_int(MAX_PENALTY - 20);
  return Fixed::one() + over * Fixed::from_text("0.5");
}

// ---- Combo counting ----

void Fighter::increment_opponent_combo(const HitboxData& record) {
  // Runs on the fighter who was hit; the count belongs to the opponent.
  Fighter* attacker = opponent();
  if (!attacker) return;
  const BaseObj* host = match() ? match()->find_object(record.host) : nullptr;
  // A host that cannot be found any more counts as a projectile.
  const bool projectile = !host || !host->is_in_group("Fighter");
  bool will_scale = record.scale_combo || attacker->combo_count == 0;
  if (host && host->get("combo_scaling_disabled").truthy()) will_scale = false;
  // Saved before incr_combo changes it, so the air-movement refund below can recognise an opening
  // hit.
  const std::int64_t old = attacker->combo_count;
  if (!record.increment_combo) return;
  attacker->incr_combo(will_scale, projectile, will_scale && projectile && record.scale_combo,
                       record.combo_scaling_amount);
  if (!record.scale_combo) return;
  // The first scaling hit fixes the proration for the whole combo, until reset_combo clears the
  // flag.
  if (!attacker->combo_proration_set) {
    attacker->combo_proration = std::min(record.damage_proration, MAX_STALES);
    attacker->combo_proration_set = true;
  }
  if (attacker->combo_count == 1 && old == 0 && attacker->air_movements_left < attacker->num_air_movements) {
    ++attacker->air_movements_left;
  }
}

void Fighter::incr_combo(bool scale, bool projectile, bool force, std::int64_t combo_scale_amount) {
  // Once melee scaling has been applied, further melee hits raise only the visible count, while
  // projectiles still scale.
  if ((scale && (!melee_attack_combo_scaling_applied || projectile)) || force) {
    combo_count += combo_scale_amount;
    ++hitstun_decay_combo_count;
  }
  ++visible_combo_count;
  if (combo_count == 2 && combo_moves_used.has("Burst")) unlock_achievement(ACH_UNFAIR);
}

void Fighter::stack_move_in_combo(const std::string& move_name) {
  engine::Variant& uses = combo_moves_used[move_name];
  // A move not seen before holds no int yet and starts at 1.
  uses = uses.is_int() ? uses.as_int() + 1 : std::int64_t{1};
}

void Fighter::reset_combo() {
  // The achievement tests read the combo totals, so they must stay above the block that clears
  // them.
  if (combo_damage >= 750) unlock_achievement(ACH_5000_DAMAGE);
  const bool plain_rules = !one_hit_ko && !turbo_mode && !extremely_turbo_mode && !infinite_resources &&
                           global_damage_modifier == Fixed::one() &&
                           global_hitstop_modifier == Fixed::one() && global_hitstun_modifier == Fixed::one();
  if (touch_of_death && combo_damage >= MAX_HEALTH && plain_rules) unlock_achievement(ACH_TOUCH_OF_DEATH);
  if (visible_combo_count >= 20) unlock_achievement(ACH_RELENTLESS, true);
  if (combo_count > 0 && !is_ghost) touch_of_death = false;

  combo_count = 0;
  visible_combo_count = 0;
  combo_damage = 0;
  hitstun_decay_combo_count = 0;
  combo_proration = 0;
  combo_supers = 0;
  combo_proration_set = false;
  combo_proration_ready = false;
  burst_cancel_combo = false;
  combo_moves_used.clear();

  // These fields sit on the fighter who was being hit but last only as long as this fighter's
  // combo.
  if (Fighter* other = opponent()) {
    other->grounded_hits_taken = 0;
    other->wall_slams = 0;
    other->trail_hp = other->visual_hp().to_int_trunc();
    other->hit_out_of_brace = false;
    other->braced_attack = false;
    other->brace_effect_applied_yet = false;
  }
  parry_combo = false;
  parried_burst_combo = false;
  if (lose_one_air_option_in_neutral && air_movements_left == num_air_movements) refresh_air_movements();
}

// Proration affects steering only once this has set the ready flag. This fighter's own combo is
// tried first, then the opponent's.
void Fighter::_arm_prorated_di() {
  if (combo_count > 0 && combo_proration > 0) {
    combo_proration_ready = true;
    return;
  }
  Fighter* other = opponent();
  if (other && other->combo_count > 0 && other->combo_proration > 0) other->combo_proration_ready = true;
}

// ---- Steering ----

Fixed Fighter::get_di_scaling(bool brace, std::int64_t lookahead) const {
  if (brace && hit_out_of_brace) return Fixed::zero();
  const Fighter* other = opponent();
  const std::int64_t n = (other ? other->combo_count : 0) + lookahead;
  std::int64_t m = n;
  if (prorated_di && n > 1 && other && other->combo_proration > 0 && other->combo_proration_ready) {
    m += std::min(other->combo_proration, MAX_STALES);
  }
  // A limit below 1 would divide by zero: it means full scaling from the first hit.
  const std::int64_t limit = std::max<std::int64_t>(di_combo_limit, 1);
  // With a limit of 10 and m at 4 the share is 0.4, so a range from 1 to 2 gives 1.4 before the
  // modifiers.
  const Fixed share = Fixed::from_int(std::clamp<std::int64_t>(m, 0, limit)) / Fixed::from_int(limit);
  Fixed scaling = min_di_scaling + (max_di_scaling - min_di_scaling) * share;
  if (brace && braced_attack) scaling = scaling * SUCCESSFUL_BRACE_DI_MODIFIER;
  return scaling * di_modifier;
}

FixedVec2 Fighter::get_scaled_di(FixedVec2 di) const {
  const Fixed s = get_di_scaling();
  FixedVec2 v = xy_to_dir(di.x, di.y, s);
  const Fixed length = FixedMath::vec_len(v.x, v.y);
  // Within the snap distance of full length, or past it (a diagonal), the vector is exactly s long.
  if (length >= s - DI_SNAP_DISTANCE) v = FixedMath::normalized_vec_times(v.x, v.y, s);
  return v;
}

}  // namespace sim
