/*
 * Carries a burst from entry to exit. _enter starts both kinds of invulnerability, resets the
 * opponent's combo and spends the stock; _frame_15 sets started_falling, which BurstMotion::tick
 * reads to add gravity before the forces are applied. The projectile invulnerability lasts until
 * _exit.
 */
#include "sim/states/Burst.h"

#include "sim/fighter/Fighter.h"

namespace sim {

void BurstMotion::tick(Fighter& fighter, std::int64_t state_tick, bool started_falling) {
  if (started_falling) fighter.apply_grav();
  fighter.apply_forces();
  // Re-armed every tick: nothing during the opening ticks may take the invulnerability away.
  if (state_tick <= INVULNERABLE_TICKS) {
    // The bound is inclusive: tick 15 still starts invulnerability, and tick 16 is the first to
    // end it here.
    fighter.start_invulnerability();
  } else {
    fighter.end_invulnerability();
  }
}

StateResult Burst::_enter() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->start_invulnerability();
  f->start_projectile_invulnerability();
  interruptible_on_opponent_turn = false;
  if (Fighter* other = f->opponent()) other->reset_combo();
  started_falling = false;
  f->use_burst();
  return std::nullopt;
}

StateResult Burst::_frame_15() {
  if (Fighter* f = fighter()) f->end_invulnerability();
  started_falling = true;
  return std::nullopt;
}

StateResult Burst::_tick() {
  if (Fighter* f = fighter()) BurstMotion::tick(*f, current_tick, started_falling);
  return std::nullopt;
}

void Burst::_exit() {
  if (Fighter* f = fighter()) f->end_projectile_invulnerability();
}

bool Burst::is_usable() const {
  const Fighter* f = fighter();
  return f && f->burst_enabled && CharacterState::is_usable() && f->bursts_available > 0;
}

void Burst::_on_hit_something(BaseObj& obj, ObjectHitbox& hitbox) {
  CharacterState::_on_hit_something(obj, hitbox);
  Fighter* f = fighter();
  // Only a hit on a Fighter counts, so striking any other object brings neither invulnerability
  // nor meter.
  if (!defensive || !f || !node_cast<Fighter>(&obj)) return;
  // Until the state it is in ends (every state's exit ends invulnerability).
  obj.start_invulnerability();
  if (f->initiative) f->gain_super_meter(DEFENSIVE_HIT_METER);
}

}  // namespace sim
