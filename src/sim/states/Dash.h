#pragma once
// The ground dash (forward, backward, charged, auto-correcting) and, with `air` on, the dash that a
// character may run in the air. Data: {"x": distance 0..100, "charged": flag}, or
// {"Distance": such a dictionary, "AutoCorrect": flag}.
//
// Rules of this dash where the move data leaves a gap:
// - A forward dash whose data holds no distance dashes the full distance (ratio 1).
// - A dash entered through DashStartup takes the startup's data (the startup redirects without
//   any), so the distance the player chose is the one dashed.
// - A delayed dash (startup_lag above 0) works out at frame 1 the force it would have applied then
//   (charge included) and applies it on the tick whose counter equals startup_lag.

#include <cstdint>
#include <string>

#include "sim/fixed/Fixed.h"
#include "sim/states/CharacterState.h"

namespace sim {

class Dash : public CharacterState {
  STILLFRAME_NODE(Dash)

  static constexpr std::int64_t MIN_IASA = 7;
  static constexpr std::int64_t MIN_NEUTRAL_IASA = 9;
  static constexpr std::int64_t MAX_IASA = 14;
  static constexpr Fixed MIN_SPEED_RATIO = Fixed::from_text("0.5");
  static constexpr Fixed FORWARD_MAX_SPEED_RATIO = Fixed::from_text("1.25");
  // A back dash throw-invulnerable until this frame.
  static constexpr std::int64_t BACK_DASH_THROW_INVULNERABLE_END = 7;

  Dash() = default;
  explicit Dash(std::string name) : CharacterState(std::move(name)) {}

  // ---- Settings ----
  std::int64_t dir_x = 1;  // below 0: a back dash
  std::int64_t dash_speed = 100;
  Fixed dash_speed_string;  // non-zero: replaces dash_speed
  Fixed fric = Fixed::from_text("0.05");
  bool spawn_particle = true;
  std::int64_t startup_lag = 0;
  std::int64_t back_penalty = 5;
  bool air = false;
  Fixed speed_limit = Fixed::from_int(40);

  // ---- Run-time ----
  Fixed MAX_SPEED_RATIO = FORWARD_MAX_SPEED_RATIO;
  bool charged = false;
  bool auto_correct = false;  // `auto`: kept from the previous run unless the data carries it
  Fixed dist_ratio = Fixed::one();
  Fixed dash_force;

  bool is_back_dash() const { return dir_x < 0; }

  StateResult _enter() override;
  StateResult _frame_0();
  StateResult _frame_1();
  StateResult _frame_7();
  StateResult _tick() override;

  Fixed get_velocity_forward_meter_gain_multiplier() const override;
  std::string get_hold_restart() const override;
  virtual void spawn_dash_particle();

 private:
  Fixed base_force();
  void auto_correct_step();
};

}  // namespace sim
