/*
 * Routes the wave's endings into disable(), which also frees the creator's shockwave slot. A block
 * gets there at once. A hit by the opponent or the opponent's combo goes through FizzleOut first,
 * whose last tick calls it.
 */
#include "characters/mutant/Shockwave.h"

#include "characters/mutant/Mutant.h"
#include "sim/object/HitboxData.h"
#include "sim/object/StateInterface.h"

namespace characters::mutant {

namespace {
constexpr const char* FIZZLE_OUT = "FizzleOut";
}

void Shockwave::disable() {
  const bool was_disabled = disabled;
  BaseProjectile::disable();
  if (was_disabled) return;
  // The slot is cleared just when it still names this wave, so a late end cannot free the slot of
  // another one.
  if (Mutant* m = mutant_owner(*this); m && m->shockwave_projectile == obj_name)
    m->shockwave_projectile.clear();
}

void Shockwave::on_got_blocked() {
  BaseProjectile::on_got_blocked();
  disable();
}

void Shockwave::hit_by(const sim::HitboxData& record) {
  BaseProjectile::hit_by(record);
  // A wave already in FizzleOut is not in Default, so a second hit does not queue the change
  // again.
  if (disabled || record.throw_ || current_state_name() != "Default") return;
  const sim::BaseObj* opponent = get_opponent();
  if (sim::StateInterface* state = current_state(); state && opponent && record.host == opponent->obj_name)
    state->queue_state_change(FIZZLE_OUT);
}

sim::StateResult ShockwaveDefault::_tick() {
  sim::StateResult next = DefaultFireball::_tick();
  if (next) return next;
  if (const sim::BaseObj* opponent = host ? host->get_opponent() : nullptr;
      opponent && opponent->combo_count > 0)
    return std::string(FIZZLE_OUT);
  return std::nullopt;
}

sim::StateResult ShockwaveFizzleOut::_tick() {
  // With an anim_length of 10 this fires at tick 9.
  if (host && current_tick + 1 >= anim_length) host->disable();
  return std::nullopt;
}

}  // namespace characters::mutant
