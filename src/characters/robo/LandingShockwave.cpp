/*
 * Recomputes the wave's damage and hitstun each tick from its distance to the starting point.
 * Nothing is subtracted step by step, so rounding does not add up along the way. Entry must record
 * start_x before the first tick uses it.
 */
#include "characters/robo/LandingShockwave.h"
#include "characters/robo/RoboBody.h"
#include "sim/object/BaseObj.h"

#include <algorithm>
#include <cstdlib>

#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::robo {

// May go below zero, which the tick takes as the end: damage 30 less 30 is 0 and still travels,
// less 31 is -1 and stops.
std::int64_t LandingShockwaveDefault::damage_after(std::int64_t d, std::int64_t distance) {
  return d - sim::FixedMath::round(LESS_DAMAGE_PER_PIXEL * Fixed::from_int(distance));
}

std::int64_t LandingShockwaveDefault::hitstun_after(std::int64_t distance) {
  return std::max(BASE_HITSTUN - sim::FixedMath::round(LESS_HITSTUN_PER_PIXEL * Fixed::from_int(distance)),
                  MIN_HITSTUN);
}

sim::StateResult LandingShockwaveDefault::_enter() {
  if (host) {
    start_x = body_pos(*host).x;
    if (auto* wave = dynamic_cast<LandingShockwave*>(host)) wave->tinted = !wave->has_projectile_parry_window;
  }
  return std::nullopt;
}

sim::StateResult LandingShockwaveDefault::_frame_5() {
  if (host) host->has_projectile_parry_window = true;
  return std::nullopt;
}

sim::StateResult LandingShockwaveDefault::_tick() {
  auto* wave = dynamic_cast<LandingShockwave*>(host);
  if (!wave) return std::nullopt;
  // Read on the first ticks and not in _enter, so a speed or facing set just after entry still
  // counts. A facing of 0 becomes 1.
  if (current_tick <= 1) {
    move_x_string = std::max(wave->speed * SPEED_MULTIPLIER, MIN_SPEED);
    wave->set_facing(wave->facing < 0 ? -1 : 1);
  }
  const std::int64_t travelled = std::abs(body_pos(*wave).x - start_x);
  const std::int64_t damage = damage_after(wave->damage, travelled);
  if (damage < 0) {
    // Returns before the base tick, so a spent wave does no more fireball work.
    wave->disable();
    return std::nullopt;
  }
  for (sim::Hitbox* box : all_hitbox_nodes) {
    box->damage = damage;
    box->damage_in_combo = damage;
    box->hitstun_ticks = hitstun_after(travelled);
  }
  wave->tinted = !wave->has_projectile_parry_window;
  return DefaultFireball::_tick();
}

}  // namespace characters::robo
