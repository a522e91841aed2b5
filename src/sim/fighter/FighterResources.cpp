// Fighter: super meter, burst, air options, feints and the sadness penalty.

#include <algorithm>

#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"

namespace sim {

namespace {

std::int64_t round_fixed(Fixed value) { return value.to_int_round(); }

}  // namespace

// ---- Super meter ----

std::int64_t Fighter::combo_stale_meter(std::int64_t meter) const {
  // A starting meter given before the first tick comes in whole.
  const Fixed gain = current_tick > 0 ? METER_GAIN_MODIFIER : Fixed::one();
  return round_fixed(Fixed::from_int(meter) * get_combo_stale(combo_count) * gain);
}

std::int64_t Fighter::meter_gain_modified(std::int64_t amount) const {
  if (in_sadness()) return 0;
  Fixed p = Fixed::from_int(penalty) / Fixed::from_int(MAX_PENALTY);
  if (penalty <= 0) p = p / Fixed::from_int(5);
  // At or past the sadness threshold a gain is nothing, never a loss.
  return std::max<std::int64_t>(round_fixed((Fixed::one() - p) * Fixed::from_int(amount)), 0);
}

void Fighter::gain_super_meter(std::optional<std::int64_t> amount, Fixed stale_amount) {
  if (!amount) return;
  const std::int64_t fully_staled = combo_stale_meter(*amount);
  std::int64_t a = round_fixed(
      FixedMath::lerp_string(Fixed::from_int(*amount), Fixed::from_int(fully_staled), stale_amount));
  a = meter_gain_modified(a);
  const Fixed halving = FixedMath::powu(Fixed::from_int(2), combo_supers);
  const std::int64_t halved = round_fixed(Fixed::from_int(a) / halving);
  a = round_fixed(FixedMath::lerp_string(Fixed::from_int(a), Fixed::from_int(halved), stale_amount));
  gain_super_meter_raw(a);
}

void Fighter::gain_super_meter_raw(std::int64_t amount) {
  super_meter += amount;
  bool sounded = false;
  while (super_meter >= MAX_SUPER_METER) {
    if (supers_available < MAX_SUPERS) {
      super_meter -= MAX_SUPER_METER;
      ++supers_available;
      if (!sounded) {
        play_sound("SuperGain");
        play_sound("SuperGain2");
        sounded = true;
      }
    } else {
      super_meter = MAX_SUPER_METER;
      if (!infinite_resources) request_achievement(ACH_ULTIMATE_POWER);
      break;
    }
  }
}

void Fighter::use_super_bar() {
  if (infinite_resources) return;
  --supers_available;
  if (supers_available < 0) {
    supers_available = 0;
    super_meter = 0;
  }
  super_meter_grace_ticks = SUPER_METER_GRACE_PERIOD;
  super_meter_used_recently += MAX_SUPER_METER;
}

void Fighter::use_super_meter(std::int64_t amount) {
  if (infinite_resources) return;
  super_meter -= amount;
  // A cost larger than the part bar breaks as many bars as it takes; the part bar never stays negative.
  while (super_meter < 0 && supers_available > 0) {
    super_meter += MAX_SUPER_METER;
    use_super_bar();
  }
  if (super_meter < 0) super_meter = 0;
}

void Fighter::drain_super_meter(std::int64_t amount) {
  if (infinite_resources) return;
  super_meter -= amount;
  while (super_meter < 0 && supers_available > 0) {
    super_meter += MAX_SUPER_METER;
    --supers_available;
  }
  if (super_meter < 0) super_meter = 0;
}

void Fighter::tick_super_meter_grace() {
  if (super_meter_grace_ticks > 0) --super_meter_grace_ticks;
  if (super_meter_grace_ticks == 0) super_meter_used_recently = 0;
}

void Fighter::start_super(std::int64_t freeze_ticks) { super_started.emit(freeze_ticks); }

void Fighter::super_effect(std::int64_t freeze_ticks) {
  start_super(freeze_ticks);
  for (const char* sound : {"Super", "Super2", "Super3"}) play_sound(sound);
}

void Fighter::ex_effect(std::int64_t freeze_ticks) {
  start_super(freeze_ticks);
  for (const char* sound : {"Ex1", "Ex2", "Ex3", "Ex4"}) play_sound(sound);
}

// ---- Burst ----

void Fighter::gain_burst_meter(std::optional<std::int64_t> amount) {
  if (!burst_enabled || in_sadness() || bursts_available > 0) return;
  std::int64_t gain = 0;
  if (amount) {
    gain = *amount;
  } else {
    gain = BURST_BUILD_SPEED;
    const Fighter* other = opponent();
    const bool neutral = combo_count <= 0 && (!other || other->combo_count <= 0);
    if (neutral) {
      gain -= 1;
      if (!is_grounded()) gain -= 1;
    }
  }
  if (burst_cancel_combo) gain -= 3;
  burst_meter += gain;
  if (burst_meter > MAX_BURST_METER) gain_burst();
}

void Fighter::gain_burst() {
  if (bursts_available >= MAX_BURSTS) return;
  ++bursts_available;
  burst_meter = 0;
}

void Fighter::use_burst() {
  bursts_available = std::max<std::int64_t>(bursts_available - 1, 0);
  style_aura_burst_tick = current_tick;
  refresh_air_movements();
}

void Fighter::use_burst_meter(std::int64_t amount) {
  if (bursts_available > 0) {
    bursts_available = 0;
    burst_meter = MAX_BURST_METER;
  }
  burst_meter -= amount;
}

// ---- Air options and feints ----

void Fighter::use_air_movement() {
  if (infinite_resources) return;
  if (air_movements_left > 0) --air_movements_left;
}

void Fighter::refresh_air_movements() {
  if (!lose_one_air_option_in_neutral) {
    air_movements_left = num_air_movements;
  } else if (num_air_movements <= 0) {
    air_movements_left = 0;
  } else {
    air_movements_left =
        combo_count > 0 ? num_air_movements : std::max<std::int64_t>(num_air_movements - 1, 1);
  }
}

void Fighter::gain_air_option_bar(std::int64_t amount) {
  air_option_bar = std::min(air_option_bar + amount, air_option_bar_max);
}

void Fighter::drain_air_option_bar(std::int64_t amount) {
  if (infinite_resources) return;
  air_option_bar = std::max<std::int64_t>(air_option_bar - amount, 0);
}

void Fighter::consume_feint() {
  if (used_buffer) return;
  if (feints > 0) {
    --feints;
    return;
  }
  use_super_bar();
  ex_effect(0);
}

void Fighter::gain_free_cancel(std::int64_t amount) { feints = std::min(feints + amount, num_feints); }

void Fighter::projectile_free_cancel() {
  if (!state_allows_feint() || got_blocked || got_parried) return;
  feinting = true;
}

// ---- Sadness penalty ----

void Fighter::add_penalty(std::int64_t amount, bool ignore_min_distance) {
  if (!sadness_enabled || sadness_immunity_ticks > 0) return;
  const Fighter* other = opponent();
  if (other) {
    const bool grounded = is_grounded();
    const bool other_grounded = other->is_grounded();
    if (amount > 0) {
      if (!ignore_min_distance) {
        const engine::Vector2i d = other->get_hurtbox_center() - get_hurtbox_center();
        if (FixedMath::vec_len(Fixed::from_int(d.x), Fixed::from_int(d.y)) < MIN_DIST_SADNESS) return;
      }
      if (grounded && !other_grounded)
        amount = round_fixed(Fixed::from_int(amount) * Fixed::from_text("0.25"));
    } else if (!grounded && other_grounded) {
      amount = round_fixed(Fixed::from_int(amount) * Fixed::from_text("0.75"));
    }
    if (hp < other->hp) {
      // The losing side's penalty moves less, in both directions.
      const Fixed share = Fixed::one() - Fixed::from_int(other->hp - hp) / Fixed::from_int(3000);
      amount = round_fixed(Fixed::from_int(amount) * share);
    }
  }
  penalty += amount;
  if (penalty > MAX_PENALTY) {
    supers_available = 0;
    super_meter = 0;
    penalty = 0;
    penalty_ticks = PENALTY_TICKS;
    had_sadness = true;
  }
  penalty = std::max(penalty, MIN_PENALTY);
}

}  // namespace sim
