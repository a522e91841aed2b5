/*
 * Runs the dash by choosing a direction on entry, launching on frame 0 and queueing Landing once
 * the fighter is grounded. The horizontal sign in data is the shared input: zero means straight
 * down, and a sign against the facing hands over to a separate backward state.
 */
#include "characters/swordandgun/CowboyAirDash.h"

#include <algorithm>

#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

// Landing early costs more in neutral: tick 2 gives 4 + 3 = 7, tick 5 or later gives 4.
std::int64_t CowboyAirDash::landing_lag(std::int64_t tick, bool comboing) {
  return comboing ? 4 : 4 + std::max<std::int64_t>(MAX_EXTRA_LAG_FRAMES - tick, 0);
}

// Missing or non-integer input reads as 0.
std::int64_t CowboyAirDash::data_x() const {
  if (!data.is_dictionary()) return 0;
  const engine::Variant x = data.as_dictionary().get("x");
  return x.is_int() ? std::clamp<std::int64_t>(x.as_int(), -1, 1) : 0;
}

sim::StateResult CowboyAirDash::_enter() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  const std::int64_t facing = f->get_facing_int();
  if (!data.is_dictionary() || !data.as_dictionary().get("x").is_int()) {
    data = engine::Dictionary{{"x", back ? -facing : facing}, {"y", std::int64_t{0}}};
  }
  // Only a non-back state redirects, so the backward state cannot bounce to itself.
  if (!back && data_x() == -facing) return std::string(cuts ? "AirDash1kBack" : "AirDash2Back");
  beats_backdash = !back;
  backdash_iasa = back;
  return std::nullopt;
}

sim::StateResult CowboyAirDash::_frame_0() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  const bool comboing = f->combo_count > 0;
  // In a combo this value stands for every direction; in neutral, backward and downward dashes get
  // the later one below.
  starting_iasa_at = iasa_at = comboing ? MIN_IASA : MIN_NEUTRAL_IASA;
  const std::int64_t x = data_x();
  const bool downward = x == 0;
  if (!comboing && (back || downward)) iasa_at = IASA_BACK;
  f->move_directly(0, -1);
  f->set_grounded(false);
  if (startup_invuln && f->initiative) f->start_projectile_invulnerability();
  // Multiplying by the facing turns the world sign into a relative one: x = -1 while facing -1
  // gives +1, forward.
  const FixedVec2 force =
      downward ? FixedMath::normalized_vec_times(DOWNWARD_FORCE_X, DOWNWARD_FORCE_Y, DOWNWARD_FORCE_SPEED)
               : FixedMath::normalized_vec_times(FORWARD_FORCE_X * Fixed::from_int(x * f->get_facing_int()),
                                                 FORWARD_FORCE_Y, FORWARD_FORCE_SPEED);
  if (back) f->hitlag_ticks += BACK_STARTUP_LAG;
  f->reset_momentum();
  f->apply_force_relative(force.x, force.y);
  return std::nullopt;
}

sim::StateResult CowboyAirDash::_frame_4() {
  if (sim::Fighter* f = fighter()) f->end_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult CowboyAirDash::_tick() {
  const sim::Fighter* f = fighter();
  if (f && f->is_grounded()) queue_state_change("Landing", landing_lag(current_tick, f->combo_count > 0));
  return std::nullopt;
}

}  // namespace characters::swordandgun
