/*
 * Carries a projectile through being hit, parried, ended and hashed. A hit lands in hit_by, which
 * tells the hook first and then sets hitlag on both sides. Flight states and the ceiling end the
 * projectile through disable, which tells the hook last. The owner lookups climb the creator
 * chain, so a projectile spawned by another projectile still reaches its fighter.
 */
#include "sim/projectile/BaseProjectile.h"

#include "engine/ValueHash.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/object/HitboxData.h"
#include "sim/object/StateInterface.h"
#include "sim/projectile/ProjectileFighter.h"
#include "sim/projectile/ProjectileFlightState.h"
#include "sim/projectile/ProjectileHooks.h"

namespace sim {

namespace {

// The product is rounded back to whole ticks: a modifier of 0.5 turns 8 ticks into 4.
std::int64_t scaled(Fixed modifier, std::int64_t ticks) {
  return FixedMath::round(FixedMath::mul(modifier, Fixed::from_int(ticks)));
}

}  // namespace

ProjectileHooks* BaseProjectile::projectile_hooks() const { return dynamic_cast<ProjectileHooks*>(hooks); }

// ---- Owners ----

BaseObj* BaseProjectile::get_opponent() const {
  if (BaseObj* maker = creator()) return maker->get_opponent();
  // Without a creator the side decides: id 1 faces P2, and every other id counts as the second
  // player and faces P1.
  return obj_from_name(id == 1 ? "P2" : "P1");
}

BaseObj* BaseProjectile::get_fighter() const {
  if (BaseObj* maker = creator()) return maker->get_fighter();
  return obj_from_name(id == 1 ? "P1" : "P2");
}

// ---- The end ----

void BaseProjectile::disable() {
  if (disabled) return;
  BaseObj::disable();
  for (ObjectHitbox* hitbox : get_active_hitboxes()) hitbox->hitbox_deactivate();
  stop_particles();
  // Comes last, so the hook finds the hitboxes already off.
  if (ProjectileHooks* surface = projectile_hooks()) surface->on_disable();
}

void BaseProjectile::on_got_parried() {
  got_parried_signal.emit();
  if (hooks) hooks->on_got_parried();
}

void BaseProjectile::on_hit_ceiling() {
  BaseObj::on_hit_ceiling();
  if (fizzle_on_ceiling) disable();
}

bool BaseProjectile::can_hit_cancel(const BaseObj& /*fighter*/) const { return hit_cancel_on_hit; }

bool BaseProjectile::is_invulnerable_to(const ObjectHitbox& hitbox, const BaseObj* attacker) {
  const auto* box = node_cast<Hitbox>(&hitbox.hitbox_node());
  if (box && !box->hits_projectiles) return true;
  return BaseObj::is_invulnerable_to(hitbox, attacker);
}

// ---- Being hit ----

void BaseProjectile::hit_by(const HitboxData& record) {
  if (hooks) hooks->hit_by(record);
  if (record.throw_) return;
  hitlag_ticks = scaled(hitlag_modifier, record.victim_hitlag);
  if (BaseObj* attacker = obj_from_name(record.host)) {
    const std::int64_t attacker_hitlag = scaled(hitlag_modifier, record.hitlag_ticks);
    // The attacker's hitlag is only ever raised here: 12 ticks left stay 12 when the scaled value
    // is 8. Our own was set outright above.
    if (apply_hitlag_when_hit_by_melee && attacker->hitlag_ticks < attacker_hitlag)
      attacker->hitlag_ticks = attacker_hitlag;
    if (free_cancel_on_hit && attacker->is_in_group("Fighter")) {
      if (auto* fighter = dynamic_cast<ProjectileFighter*>(attacker))
        fighter->fighter_projectile_free_cancel();
    }
  }
  if (record.rumble) {
    // A negative frame count stands for the victim's hitlag, taken without hitlag_modifier.
    rumble(Fixed::from_int(record.screenshake_amount),
           record.screenshake_frames < 0 ? record.victim_hitlag : record.screenshake_frames);
  }
  got_hit.emit();
}

// ---- Determinism ----

std::uint32_t BaseProjectile::state_hash() const {
  engine::Array parts;
  parts.push_back(static_cast<std::int64_t>(BaseObj::state_hash()));
  // The view's fields, the rotations and sounds_playing, stay out of the hash, since they are no
  // part of the simulated state.
  parts.push_back(engine::Array{got_parried, stopped, disabled_linger});
  for (StateInterface* state : get_states()) {
    if (const auto* flight = dynamic_cast<const ProjectileFlightState*>(state))
      parts.push_back(flight->flight_values());
  }
  return engine::value_hash(parts);
}

}  // namespace sim
