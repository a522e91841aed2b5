/*
 * Runs a dash from the player's data to movement. Entry settles which data counts, frame 1 turns
 * it into a distance ratio, an interrupt frame and a force, and each tick applies friction,
 * gravity, forces and the speed limit. dist_ratio and charged are set along the way and read by
 * later steps, so the order of entry, frame 1 and ticks matters.
 */
#include "sim/states/Dash.h"

#include <algorithm>

#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/states/MoveData.h"

namespace sim {

namespace {

constexpr const char* DASH_STARTUP = "DashStartup";
constexpr const char* CHARGE_DASH = "ChargeDash";
// Auto-correction runs on ticks 0, 4, 8 and so on.
constexpr std::int64_t AUTO_CORRECT_PERIOD = 4;

}  // namespace

StateResult Dash::_enter() {
  charged = false;
  // The startup redirects without data; its own data is what the player chose.
  if (data.is_nil()) {
    // The deep copy keeps later writes to this state's data, such as the charged flag, out of the
    // startup's dictionary.
    if (const StateInterface* previous = _previous_state(); previous && previous->is_class(DASH_STARTUP))
      data = previous->data.is_dictionary() ? engine::Variant(previous->data.as_dictionary().duplicate(true))
                                            : previous->data.plain();
  }
  // Unwraps the nested form: {"Distance": {"x": 60}, "AutoCorrect": true} leaves {"x": 60} as data
  // and auto_correct on. The flag must be read first, because data is replaced below.
  if (data.is_dictionary() && data.as_dictionary().has("Distance")) {
    auto_correct = move_data::get_flag(data, "AutoCorrect");
    const engine::Variant distance = data.as_dictionary().get("Distance");
    data = distance.is_dictionary() ? engine::Variant(distance.as_dictionary().duplicate(true))
                                    : engine::Variant();
  }
  return std::nullopt;
}

StateResult Dash::_frame_0() {
  if (Fighter* f = fighter(); f && is_back_dash()) f->start_throw_invulnerability();
  return std::nullopt;
}

// Ends what _frame_0 began; both test the direction, so a forward dash touches neither.
StateResult Dash::_frame_7() {
  if (Fighter* f = fighter(); f && is_back_dash()) f->end_throw_invulnerability();
  return std::nullopt;
}

// Signed speed before distance scaling. With dir_x 1 and dash_speed 100 it gives 100, or 200 when
// charged. A back dash is not charged, even if its data asks for it. It also sets charged and
// writes the flag into data, so it is more than a calculation.
Fixed Dash::base_force() {
  Fixed base = Fixed::from_int(dir_x) *
               (dash_speed_string != Fixed::zero() ? dash_speed_string : Fixed::from_int(dash_speed));
  const bool wants_charge = _previous_state_name() == CHARGE_DASH || move_data::get_flag(data, "charged");
  if (wants_charge && dir_x >= 0) {
    charged = true;
    engine::Dictionary d = move_data::as_dictionary(data);
    d.set("charged", true);
    data = d;
    base = base * Fixed::from_int(2);
  }
  return base;
}

StateResult Dash::_frame_1() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (is_back_dash()) {
    MAX_SPEED_RATIO = Fixed::one();
    f->add_penalty(back_penalty);
    f->reset_momentum();
  } else {
    MAX_SPEED_RATIO = FORWARD_MAX_SPEED_RATIO;
    beats_backdash = true;
    const std::optional<std::int64_t> x = move_data::get_int(data, "x");
    dist_ratio = x ? Fixed::from_int(*x) / Fixed::from_int(100) : Fixed::one();
    // In neutral a longer dash can be interrupted later: x 0 gives 9, x 40 gives 9 + 0.4 * 5 = 11
    // and x 100 gives 14. During a combo it is 7 at any distance.
    const std::int64_t iasa =
        f->combo_count > 0
            ? MIN_IASA
            : std::max<std::int64_t>((Fixed::from_int(MIN_NEUTRAL_IASA) +
                                      dist_ratio * Fixed::from_int(MAX_IASA - MIN_NEUTRAL_IASA))
                                         .to_int_round(),
                                     1);
    starting_iasa_at = iasa;
    iasa_at = iasa;
  }
  // Scales from MIN_SPEED_RATIO up to MAX_SPEED_RATIO. A forward dash with x 40 gets 0.4 * 0.75 +
  // 0.5 = 0.8 of the base force, and x 100 gets 1.25. MAX_SPEED_RATIO must be set before this
  // line.
  const Fixed force = base_force() * (dist_ratio * (MAX_SPEED_RATIO - MIN_SPEED_RATIO) + MIN_SPEED_RATIO);
  if (startup_lag != 0) {
    dash_force = force;
    return std::nullopt;
  }
  f->apply_force_relative(force, Fixed::zero());
  if (spawn_particle) spawn_dash_particle();
  if (!air) f->apply_grav();
  return std::nullopt;
}

StateResult Dash::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  // Before this tick's physics, as the undelayed force is on frame 1.
  if (startup_lag > 0 && current_tick == startup_lag && _previous_state_name() != get_name()) {
    f->apply_force_relative(dash_force, Fixed::zero());
    if (spawn_particle) spawn_dash_particle();
  }
  f->apply_x_fric(fric);
  if (!air) f->apply_grav();
  // A charged dash skips the limit inside apply_forces, but limit_speed below still bounds it.
  if (charged) {
    f->apply_forces_no_limit();
  } else {
    f->apply_forces();
  }
  f->limit_speed(speed_limit);
  if (!is_back_dash() && auto_correct && current_tick % AUTO_CORRECT_PERIOD == 0) auto_correct_step();
  return std::nullopt;
}

// Turns a dash that has passed its opponent, and acts only while the opponent is colliding and not
// in a hurt state.
void Dash::auto_correct_step() {
  Fighter* f = fighter();
  const Fighter* other = f ? f->opponent() : nullptr;
  if (!other || !other->colliding_with_opponent || other->is_in_hurt_state(false)) return;
  f->update_data();
  const FixedVec2 vel = f->get_vel();
  const std::int64_t toward = f->get_opponent_dir();
  // Goes on only if the velocity points away from the opponent. With the opponent at 1 and vel.x
  // -12, the fighter faces 1 and moves at 12; standing still changes nothing.
  if (toward == 0 || FixedMath::sign(vel.x) != -toward) return;
  f->set_facing(toward);
  f->set_vel(FixedMath::abs(vel.x) * Fixed::from_int(toward), vel.y);
}

// A shorter dash gains less meter: x 50 halves the multiplier.
Fixed Dash::get_velocity_forward_meter_gain_multiplier() const {
  return CharacterState::get_velocity_forward_meter_gain_multiplier() * dist_ratio;
}

// Empty for a ground dash; in the air, holding dashes again while air movements are left and falls
// otherwise.
std::string Dash::get_hold_restart() const {
  if (!air) return {};
  const Fighter* f = fighter();
  return f && f->air_movements_left > 0 ? "AirDashForward" : "Fall";
}

void Dash::spawn_dash_particle() {
  if (!host || particle_scene.empty()) return;
  const engine::Vector2i offset = host->hurtbox_pos_relative();
  spawn_particle_relative(particle_scene, {Fixed::from_int(offset.x), Fixed::from_int(offset.y)},
                          {Fixed::from_int(dir_x * host->get_facing_int()), Fixed::zero()});
}

}  // namespace sim
