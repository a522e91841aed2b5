/*
 * Keeps a poison on the opponent that releases acid bubbles at intervals. Poison::tick runs the
 * countdown and ends the object, while PoisonDefault moves its host to the opponent's hurtbox
 * center on each state tick, so bubbles come from wherever the opponent has gone.
 */
#include "characters/mutant/Poison.h"

#include "characters/mutant/Mutant.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/states/Burst.h"
#include "sim/states/OffensiveBurst.h"

namespace characters::mutant {

using sim::FixedMath;

namespace {

bool bursting(const sim::BaseObj& obj) {
  const sim::StateInterface* state = obj.current_state();
  return dynamic_cast<const sim::Burst*>(state) || dynamic_cast<const sim::OffensiveBurst*>(state);
}

}  // namespace

void Poison::tick() {
  // Its first tick (or the first after a restart) starts the countdown.
  if (current_tick == 0) spawn_acid_bubble_startup = FIRST_BUBBLE_STARTUP;
  BaseProjectile::tick();
  if (disabled) return;
  const sim::BaseObj* other = get_opponent();
  // An opponent's running combo ends the poison, except while that opponent is in a burst state.
  if ((other && other->combo_count > 0 && !bursting(*other)) || current_tick >= LIFETIME) {
    disable();
    return;
  }
  // The decrement comes before the test: a count of 36 releases on its 36th step, a count of 16 on
  // its 16th.
  if (--spawn_acid_bubble_startup > 0) return;
  for (std::int64_t n = 0; n < NUM_ACID_BUBBLES; ++n) release_bubble();
  spawn_acid_bubble_startup = STARTUP;
}

void Poison::release_bubble() {
  sim::BaseObj* bubble = spawn_object(BUBBLE_SCENE, 0, 0, false);
  if (!bubble) return;
  const Fixed angle = FixedMath::deg2rad(Fixed::from_int(randi_static() % 360));
  const sim::FixedVec2 dir = FixedMath::angle_to_vec(angle);
  // The opponent's velocity is set before the push; the other way round it would replace the push.
  if (const sim::BaseObj* other = get_opponent()) bubble->set_vel(other->get_vel().x, other->get_vel().y);
  bubble->apply_force(dir.x * ACID_BUBBLE_SPEED, dir.y * ACID_BUBBLE_SPEED);
}

// The countdown decides when the next bubble appears, so copies differing only in it must hash
// differently.
std::uint32_t Poison::state_hash() const {
  return engine::value_hash(
      engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()), spawn_acid_bubble_startup});
}

sim::StateResult PoisonDefault::_enter() {
  if (host) host->spawn_particle_effect_relative(PARTICLE_EFFECT);
  return ObjectState::_enter();
}

sim::StateResult PoisonDefault::_tick() {
  if (!host || host->disabled) return std::nullopt;
  if (const sim::BaseObj* other = host->get_opponent()) {
    const engine::Vector2i c = other->get_hurtbox_center();
    host->set_pos(c.x, c.y);
  }
  if (current_tick >= STATE_LIFETIME) host->disable();
  return std::nullopt;
}

}  // namespace characters::mutant
