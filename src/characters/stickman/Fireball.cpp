/*
 * Holds the startup, spawns a projectile along the aim, then lets the thrower fall and land.
 * _enter arms the lag that _tick counts down, and _frame_0 works out the speed that _frame_5 hands
 * to the projectile. Setting projectile_spawned opens the second half of _tick.
 */
#include "characters/stickman/Fireball.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "characters/stickman/NinjaShuriken.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

// Scales whole numbers from -100 to 100 down to -1 to 1 per axis: x 60, y -80 becomes (0.6, -0.8).
// Missing parts fall back to straight ahead, (1, 0).
sim::FixedVec2 Fireball::aim() const {
  std::int64_t x = 100, y = 0;
  if (data.is_dictionary()) {
    const engine::Variant vx = data.as_dictionary().get("x");
    const engine::Variant vy = data.as_dictionary().get("y");
    if (vx.is_int()) x = std::clamp<std::int64_t>(vx.as_int(), -100, 100);
    if (vy.is_int()) y = std::clamp<std::int64_t>(vy.as_int(), -100, 100);
  }
  return {Fixed::from_int(x) / Fixed::from_int(100), Fixed::from_int(y) / Fixed::from_int(100)};
}

sim::StateResult Fireball::_enter() {
  startup_lag = STARTUP_LAG;
  projectile_spawned = false;
  return std::nullopt;
}

sim::StateResult Fireball::_frame_0() {
  const sim::FixedVec2 vel = host->get_vel();
  host->set_vel(vel.x * MOMENTUM_REDUCTION_X, vel.y * MOMENTUM_REDUCTION_Y);
  if (!data.is_nil()) {
    const sim::FixedVec2 a = aim();
    // The length of (0.6, -0.8) is 1, which gives 2.0 with the default amount; a full diagonal
    // gives about 2.83.
    speed_modifier = sim::FixedMath::vec_len(a.x, a.y) * speed_modifier_amount;
  } else {
    speed_modifier = Fixed::one();
  }
  return std::nullopt;
}

sim::StateResult Fireball::_frame_5() {
  const sim::FixedVec2 a = aim();
  const engine::Dictionary spawn{{"speed_modifier", speed_modifier.to_string()}};
  // The direction is set only on a NinjaShuriken; the cast gives null for a failed spawn or
  // another type.
  if (auto* shuriken = dynamic_cast<NinjaShuriken*>(
          host->spawn_object(projectile, projectile_x, projectile_y, true, spawn))) {
    // Only x is turned by the facing, since up and down do not mirror.
    shuriken->dir_x = a.x * Fixed::from_int(host->get_facing_int()) * GROUNDED_SPEED;
    shuriken->dir_y = a.y * GROUNDED_SPEED;
  }
  projectile_spawned = true;
  if (host->is_grounded()) host->apply_force_relative(push_back_amount, Fixed::zero());
  return std::nullopt;
}

sim::StateResult Fireball::_tick() {
  // Tick 3 is sent back to 2 once per point of lag, which puts off _frame_5 by that many ticks.
  if (startup_lag > 0 && current_tick == 3) {
    current_tick = 2;
    --startup_lag;
  }
  host->apply_fric();
  // An airborne thrower feels no gravity from this state until the projectile is out.
  if (projectile_spawned && !host->is_grounded()) host->apply_grav();
  host->apply_forces();
  if (projectile_spawned && started_in_air && host->is_grounded()) return std::string("Landing");
  return std::nullopt;
}

}  // namespace characters::stickman
