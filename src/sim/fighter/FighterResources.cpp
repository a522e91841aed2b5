// Fighter: super meter, burst, air options, feints, the sadness penalty, nudges and the forfeit.

#include <algorithm>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterHooks.h"
#include "sim/fixed/FixedMath.h"

namespace sim {

namespace {

// The meter and penalty formulas round after each step, so merging two steps into one can shift a
// result by a point.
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
  // A negative penalty is a bonus, but only a fifth as strong. At half of MAX_PENALTY a gain of 20
  // becomes 10; at minus half of it p is -0.1 and the same gain becomes 22.
  if (penalty <= 0) p = p / Fixed::from_int(5);
  // At or past the sadness threshold a gain is nothing, never a loss.
  return std::max<std::int64_t>(round_fixed((Fixed::one() - p) * Fixed::from_int(amount)), 0);
}

// stale_amount sets how much combo staling and earlier supers count, from 0 for not at all to 1
// for fully. Take a gain of 100 that stales to 60, with no penalty, one combo super and
// stale_amount 0.5: the first blend gives 80, halving gives 40, and the second blend gives 60. An
// absent amount gains nothing.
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
  // A large gain can fill several bars in one call, yet the sounds play only once.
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
      // With the stock of bars full, the part bar stays at its maximum and the excess is lost.
      super_meter = MAX_SUPER_METER;
      if (!infinite_resources) unlock_achievement(ACH_ULTIMATE_POWER, true);
      // Needed to leave the loop, because the part bar now equals the maximum and the condition
      // would hold forever.
      break;
    }
  }
}

void Fighter::use_super_bar() {
  if (infinite_resources) return;
  --supers_available;
  // With no bar in stock the count returns to zero and the part bar is emptied instead.
  if (supers_available < 0) {
    supers_available = 0;
    super_meter = 0;
  }
  // Each bar spent restarts the grace period, and the recent total keeps growing until
  // tick_super_meter_grace sees the period run out.
  super_meter_grace_ticks = SUPER_METER_GRACE_PERIOD;
  super_meter_used_recently += MAX_SUPER_METER;
}

void Fighter::use_super_meter(std::int64_t amount) {
  if (infinite_resources) return;
  super_meter -= amount;
  // A cost larger than the part bar breaks as many bars as it takes; the part bar never stays negative.
  while (super_meter < 0 && supers_available > 0) {
    // If a bar held 100, a part bar of 30 with two bars in stock and a cost of 150 would go to
    // -120, then -20, then 80 with no bars left. Adding the bar first matters, since use_super_bar
    // works on the stock and its marks.
    super_meter += MAX_SUPER_METER;
    use_super_bar();
  }
  if (super_meter < 0) super_meter = 0;
}

// The same arithmetic as use_super_meter, but bars are taken directly, so a drain neither starts
// the grace period nor counts as recently used meter.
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

void Fighter::gain_forward_movement_meter(Fixed state_multiplier) {
  const Fighter* other = opponent();
  if (!other || is_in_hurt_state(false) || other->is_in_hurt_state(false)) return;
  // The speed is cut to whole units first, so moving slower than one unit per tick earns nothing.
  const std::int64_t vx = get_vel().x.to_int_trunc();
  if (FixedMath::sign(Fixed::from_int(vx)) != get_opponent_dir()) return;
  // The direction was checked above, so only the size matters here; moving left towards the
  // opponent earns as much as moving right.
  Fixed gain = FixedMath::abs(Fixed::from_int(vx) * state_multiplier);
  if (!is_grounded()) gain = gain * AERIAL_VELOCITY_SUPER_GAIN_MODIFIER;
  gain = gain / Fixed::from_int(VEL_SUPER_GAIN_DIVISOR);
  gain_super_meter(std::max<std::int64_t>(round_fixed(gain), 0));
}

// The signal goes out before the mod hook, so listeners have already reacted when the hook runs.
void Fighter::start_super(std::int64_t freeze_ticks) {
  super_started.emit(freeze_ticks);
  if (FighterHooks* surface = fighter_hooks()) surface->super_started(freeze_ticks);
}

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
  // The meter builds only while no burst is in stock, and not at all during sadness.
  if (!burst_enabled || in_sadness() || bursts_available > 0) return;
  std::int64_t gain = 0;
  if (amount) {
    gain = *amount;
  } else {
    gain = BURST_BUILD_SPEED;
    const Fighter* other = opponent();
    const bool neutral = combo_count <= 0 && (!other || other->combo_count <= 0);
    // Neutral means neither fighter has a combo running. Passive build loses 1 there and 2 in the
    // air; an explicit amount skips these cuts.
    if (neutral) {
      gain -= 1;
      if (!is_grounded()) gain -= 1;
    }
  }
  // Applies to explicit amounts too: a gain of 5 adds only 2.
  if (burst_cancel_combo) gain -= 3;
  burst_meter += gain;
  // The meter must pass the maximum, not just reach it. After use_burst_meter turns a burst back
  // into a full meter, it therefore takes a further gain to earn the burst again.
  if (burst_meter > MAX_BURST_METER) gain_burst();
}

void Fighter::gain_burst() {
  // At the cap the meter is left as it is; otherwise it restarts from zero and any excess is
  // dropped.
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
  // A stocked burst is first turned back into a full meter and the cost comes off that. If the
  // maximum were 100, a cost of 40 would leave no burst and a meter of 60.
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
  // With lose_one_air_option_in_neutral set, the full number returns only during a combo. In
  // neutral 2 becomes 1, but 1 stays 1. Zero is handled separately because the minimum of 1 would
  // otherwise grant an air option to a fighter that has none.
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
  // Payment goes in order: a buffered feint is free, then a stored feint is spent, and only then a
  // super bar, which also plays the EX effect with no freeze.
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
  // Immunity blocks changes in both directions, so the penalty cannot fall during it either.
  if (!sadness_enabled || sadness_immunity_ticks > 0) return;
  const Fighter* other = opponent();
  if (other) {
    const bool grounded = is_grounded();
    const bool other_grounded = other->is_grounded();
    if (amount > 0) {
      // Only increases depend on distance: fighters closer than MIN_DIST_SADNESS gain no penalty,
      // while reductions apply at any range.
      if (!ignore_min_distance) {
        const engine::Vector2i d = other->get_hurtbox_center() - get_hurtbox_center();
        if (FixedMath::vec_len(Fixed::from_int(d.x), Fixed::from_int(d.y)) < MIN_DIST_SADNESS) return;
      }
      // An increase of 8 counts as 2 for a grounded fighter whose opponent is airborne. In the
      // reverse position a reduction of 4 counts as 3.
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
  // Passing the limit costs all super meter and starts the sadness period. The penalty restarts at
  // zero, so the next period has to be built up from there.
  if (penalty > MAX_PENALTY) {
    supers_available = 0;
    super_meter = 0;
    penalty = 0;
    penalty_ticks = PENALTY_TICKS;
    had_sadness = true;
  }
  penalty = std::max(penalty, MIN_PENALTY);
}

void Fighter::passive_sadness_gain() {
  // Before add_penalty scales them, 84 ticks of steady retreat with a distance penalty of 1 add 28
  // and 12, or 40 in all. The same time spent approaching gives -21 and 12, or -9.
  const std::int64_t moved = FixedMath::sign(last_vel.x);
  const std::int64_t toward = get_opponent_dir();
  const std::int64_t n = current_tick;
  // Moving away, or moving at all while level with the opponent.
  if (moved != 0 && moved != toward && n % 3 == 0) add_penalty(1);
  if (moved != 0 && moved == toward && n % 4 == 0 && FixedMath::abs(last_vel.x) > Fixed::from_text("0.01"))
    add_penalty(-1);
  if (n % 7 == 0) add_penalty(get_sadness_distance_penalty());
}

std::int64_t Fighter::get_sadness_distance_penalty() const {
  const Fighter* other = opponent();
  if (!other) return 1;
  // y grows downward: a positive difference means the opponent is below us.
  const std::int64_t below = other->get_hurtbox_center().y - get_hurtbox_center().y;
  if (below <= 0) return 1;
  // Grows by one for each DISTANCE_EXTRA_SADNESS the opponent is below, so twice that height gives
  // 3. Staying high above the opponent thus costs more than standing level.
  return 1 + round_fixed(Fixed::from_int(below) / DISTANCE_EXTRA_SADNESS);
}

void Fighter::tick_sadness() {
  if (penalty_ticks <= 0) return;
  --penalty_ticks;
  // The health test has to come before the floor below; without it, a fighter already knocked out
  // would be set back to 1.
  if (current_tick % 3 != 0 || hp <= 0) return;
  take_damage(2, 1);
  // Sadness alone never knocks out.
  if (hp <= 0) hp = 1;
}

// ---- Nudges and the forfeit ----

void Fighter::tick_nudge() {
  if (!can_nudge) return;
  // Cleared before the length test, so a nudge left at the centre is used up as well.
  can_nudge = false;
  const Fixed length = FixedMath::vec_len(current_nudge.x, current_nudge.y);
  // A length of 0.01 scales to 1 and is ignored; 0.02 scales to 2 and counts.
  if (round_fixed(length * Fixed::from_int(100)) <= 1) return;  // the centre of the wheel
  // Kept scaled: a second launch in the same turn scales it again.
  current_nudge = {current_nudge.x * nudge_amount, current_nudge.y * nudge_amount};
  const engine::Vector2i pos = get_pos();
  const std::string indicator =
      round_fixed(get_di_scaling()) <= 2 ? "res://fx/NudgeIndicator" : "res://fx/NudgeIndicatorStrong";
  spawn_particle_effect(indicator,
                        {Fixed::from_int(pos.x), Fixed::from_int(pos.y + hurtbox_pos_relative().y)},
                        get_scaled_di(current_di));
  // Grounded fighters slide along the floor only.
  move_directly(current_nudge.x, is_grounded() ? Fixed::zero() : current_nudge.y);
}

// Only marks the intention. The countdown in tick_forfeit waits for forfeit_flag, which is a
// separate flag.
void Fighter::forfeit() { will_forfeit = true; }

void Fighter::tick_forfeit() {
  if (!forfeit_flag) return;
  // The first two ticks only count and the third changes the state. Lowering the flag afterwards
  // keeps the explosion from being entered again on the next tick.
  ++forfeit_ticks;
  if (forfeit_ticks <= 2) return;
  change_state("ForfeitExplosion");
  forfeit_flag = false;
}

// ---- Operations state data may call by name ----

namespace {

// Looks at the first two arguments at most and accepts missing ones, so optional arguments pass.
// On a mismatch it logs, and the callers below then return without calling the fighter.
bool check_args(const engine::Array& args, std::string_view method, bool (engine::Variant::*first)() const,
                bool (engine::Variant::*second)() const) {
  const bool ok = (args.size() < 1 || (args[0].*first)()) && (args.size() < 2 || (args[1].*second)());
  if (!ok) engine::log_error("Fighter", std::string(method) + ": wrong argument types");
  return ok;
}

}  // namespace

void register_fighter_resource_methods(engine::ClassBuilder<Fighter>& fighter) {
  using engine::Array;
  using engine::Variant;
  // Methods with optional arguments go through lambdas, because a pointer to a member function
  // does not carry default arguments.
  fighter.method("reset_penalty", &Fighter::reset_penalty)
      .method("start_sadness_immunity", &Fighter::start_sadness_immunity)
      .method("add_penalty", 1, 2,
              [](Fighter& f, const Array& a) {
                if (!check_args(a, "add_penalty", &Variant::is_int, &Variant::is_bool)) return;
                f.add_penalty(a[0].as_int(), a.size() > 1 && a[1].as_bool());
              })
      .method("forfeit", &Fighter::forfeit)
      .method("toggle_quit_graphic", 0, 1,
              [](Fighter& f, const Array& a) {
                // check_args needs two tests, but with one argument at most the second is not
                // consulted.
                if (!check_args(a, "toggle_quit_graphic", &Variant::is_bool, &Variant::is_bool)) return;
                // No argument is passed on as an empty optional, which makes toggle_quit_graphic
                // flip the label.
                f.toggle_quit_graphic(a.empty() ? std::nullopt : std::optional<bool>(a[0].as_bool()));
              })
      .method("emote", &Fighter::emote)
      .method("reset_color", &Fighter::reset_color)
      .method("reset_style", &Fighter::reset_style)
      .method("reapply_style", &Fighter::reapply_style)
      .method("show_you_label", &Fighter::show_you_label)
      .method("create_speed_after_image", 0, 2,
              [](Fighter& f, const Array& a) {
                if (!check_args(a, "create_speed_after_image", &Variant::is_color, &Variant::is_number))
                  return;
                f.create_speed_after_image(a.empty() ? engine::Color{1.0, 1.0, 1.0, 1.0} : a[0].as_color(),
                                           a.size() > 1 ? a[1].to_real() : 0.2);
              })
      .method(
          "create_speed_after_image_from_style", 0, 2,
          [](Fighter& f, const Array& a) {
            if (!check_args(a, "create_speed_after_image_from_style", &Variant::is_int, &Variant::is_number))
              return;
            // Without arguments the second extra colour is used, for 0.2 seconds.
            f.create_speed_after_image_from_style(a.empty() ? 2 : a[0].as_int(),
                                                  a.size() > 1 ? a[1].to_real() : 0.2);
          })
      .method("unlock_achievement", 1, 2, [](Fighter& f, const Array& a) {
        if (!check_args(a, "unlock_achievement", &Variant::is_string, &Variant::is_bool)) return;
        f.unlock_achievement(a[0].as_string(), a.size() > 1 && a[1].as_bool());
      });
}

}  // namespace sim
