/*
 * Drags the opponent toward the mutant and pays out when the reach connects. detect() switches
 * pulling on, _tick() applies the force while it stays on, and frame 14 or connect() switches it
 * off. A hit on a fighter and a blocked hit both lead to connect().
 */
#include "characters/mutant/Rebirth.h"

#include "characters/mutant/Mutant.h"
#include "sim/fixed/FixedMath.h"

namespace characters::mutant {

sim::StateResult Rebirth::_enter() {
  pulling = false;
  return BeastState::_enter();
}

sim::StateResult Rebirth::_frame_0() {
  if (host) host->set_vel(host->get_vel().x, Fixed::zero());
  if (auto* m = dynamic_cast<Mutant*>(fighter())) m->start_rebirth_fx();
  return std::nullopt;
}

sim::StateResult Rebirth::_frame_11() {
  if (auto* m = dynamic_cast<Mutant*>(fighter())) m->stop_rebirth_fx();
  return std::nullopt;
}

// The state can end before frame 11, so the effect is stopped here as well; in a full run the stop
// is called twice.
void Rebirth::_exit() {
  if (auto* m = dynamic_cast<Mutant*>(fighter())) m->stop_rebirth_fx();
  BeastState::_exit();
}

sim::StateResult Rebirth::_frame_14() {
  pulling = false;
  return std::nullopt;
}

sim::StateResult Rebirth::_tick() {
  sim::BaseObj* other = host ? host->get_opponent() : nullptr;
  if (pulling && other) {
    const engine::Vector2i from = other->get_pos();
    const engine::Vector2i to = host->get_pos();
    // An opponent at (100, 0) and a mutant at (60, 0) give (-40, 0), scaled to PULL_SPEED; the
    // distance does not change the force.
    const sim::FixedVec2 pull = sim::FixedMath::normalized_vec_times(
        Fixed::from_int(to.x - from.x), Fixed::from_int(to.y - from.y), PULL_SPEED);
    // The vertical part is dropped for a grounded opponent, so the pull does not lift it off the
    // floor.
    other->apply_force(pull.x, other->is_grounded() ? Fixed::zero() : pull.y);
  }
  return BeastState::_tick();
}

void Rebirth::detect(sim::BaseObj& obj) {
  if (host && &obj == host->get_opponent()) pulling = true;
}

void Rebirth::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  BeastState::_on_hit_something(obj, hitbox);
  if (dynamic_cast<sim::Fighter*>(&obj)) connect();
}

void Rebirth::on_got_blocked() {
  BeastState::on_got_blocked();
  connect();
}

void Rebirth::connect() {
  auto* m = dynamic_cast<Mutant*>(fighter());
  if (!m) return;
  m->refresh_air_movements();
  m->add_juke_pips(Mutant::JUKE_PIPS_PER_USE - 1);
  pulling = false;
  // Not capped: the rebirth may carry the mutant past its maximum health.
  m->hp += REGEN;
}

}  // namespace characters::mutant
