/*
 * Keeps the owner's stackriken_out flag in step with this projectile, set in init() and cleared in
 * disable(), which is what lets shurikens merge anew. A fighter's hit launches it along the
 * knockback and winds its state back by refresh_amount, while refresh() winds the flight back by a
 * whole lifetime.
 */
#include "characters/stickman/Stackriken.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/HitboxData.h"
#include "sim/projectile/ProjectileFlightState.h"

namespace characters::stickman {

void Stackriken::init() {
  BaseProjectile::init();
  if (Ninja* owner = creator() ? ninja_owner(*this) : nullptr) owner->stackriken_out = true;
  refresh_amount = REFRESH_AMOUNT;
}

void Stackriken::disable() {
  // A repeated call must stop here, or it would clear the flag for a later Stackriken.
  if (disabled) return;
  BaseProjectile::disable();
  if (Ninja* owner = ninja_owner(*this)) owner->stackriken_out = false;
}

void Stackriken::hit_by(const sim::HitboxData& record) {
  BaseProjectile::hit_by(record);
  // The shared handling may have disabled it, and throws do not launch it.
  if (disabled || record.throw_) return;
  const sim::BaseObj* hitter = obj_from_name(record.host);
  if (!dynamic_cast<const sim::Fighter*>(hitter)) return;
  spawn_particle_effect(NinjaConstants::SUMMON_PARTICLE,
                        {Fixed::from_int(get_pos().x), Fixed::from_int(get_pos().y)});
  sim::FixedVec2 vel = sim::FixedMath::normalized_vec_times(get_hitbox_x_dir(record), record.dir_y,
                                                            record.knockback * HIT_SPEED_MODIFIER);
  if (hitter->id == id) {
    if (const auto* owner = ninja_owner(*this)) {
      // Truncated before and after dividing: an input of 50 adds 2, -50 adds -2, and anything
      // under 20 adds nothing.
      vel.x += Fixed::from_int(owner->current_di.x.to_int_trunc() / 20);
      vel.y += Fixed::from_int(owner->current_di.y.to_int_trunc() / 20);
    }
  }
  set_vel(vel.x, vel.y);
  // The tick never goes below 0: tick 30 with an amount of 20 returns to 10.
  if (sim::TimedState* state = current_timed_state())
    state->timed_set_tick(std::max<std::int64_t>(state->timed_tick() - refresh_amount, 0));
  // Each such hit buys less extra time, until at 0 hits only redirect it.
  refresh_amount = std::max<std::int64_t>(refresh_amount - REFRESH_STEP, 0);
}

void Stackriken::refresh() {
  auto* flight = dynamic_cast<sim::ProjectileFlightState*>(current_state());
  if (!flight) return;
  // Stops at 1, so a refresh never returns the flight to tick 0.
  flight->current_tick = std::max<std::int64_t>(flight->current_tick - flight->lifetime, 1);
  spawn_particle_effect(NinjaConstants::SUMMON_PARTICLE,
                        {Fixed::from_int(get_pos().x), Fixed::from_int(get_pos().y)});
}

std::uint32_t Stackriken::state_hash() const {
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()),
                                          return_x ? engine::Variant(*return_x) : engine::Variant(),
                                          return_y ? engine::Variant(*return_y) : engine::Variant(),
                                          force_x.raw(), force_y.raw(), refresh_amount});
}

}  // namespace characters::stickman
