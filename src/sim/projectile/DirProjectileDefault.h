#pragma once
// A flight along the direction of the spawn data ("dir": {"x": ..., "y": ...}, decimal values), each
// tick's step of length move_speed; or, with homing, steered toward the opponent's hurtbox centre
// under a speed cap. Fizzles at the walls whatever its settings, on the ground after its tick 1, on its
// counted hits, after its bounces and when its tick passes lifetime.
//
// A missing or malformed "dir" is an authoring fault: logged once per entry, and the direction is
// taken as (0, 0), so the projectile stands still.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/projectile/ProjectileFlightState.h"

namespace sim {

class DirProjectileDefault : public ProjectileFlightState {
  STILLFRAME_NODE(DirProjectileDefault)

  DirProjectileDefault() = default;
  explicit DirProjectileDefault(std::string name) : ProjectileFlightState(std::move(name)) {}

  // ---- Exported settings ----
  Fixed move_speed = Fixed::from_int(15);
  bool relative_data_dir = false;
  bool bounce_on_ground = false;
  std::int64_t num_bounces = 2;
  // Homing options.
  bool homing = false;
  Fixed homing_turn_speed = Fixed::from_int(3);
  Fixed homing_accel = Fixed::one();
  Fixed max_homing_speed = Fixed::from_int(10);
  bool start_homing = false;

  // ---- Fields ----
  Fixed last_y_vel;

  StateResult _frame_0() override;
  StateResult _tick() override;
  void _got_parried() override;
  void _on_hit_something(BaseObj& obj, ObjectHitbox& hitbox) override;

  engine::Array flight_values() const override;

  // The data's direction; (0, 0), logged once per entry, when the data has none.
  FixedVec2 data_dir();

 private:
  void fly_straight();
  void fly_homing(FixedVec2 velocity);

  bool dir_fault_logged_ = false;
};

}  // namespace sim
