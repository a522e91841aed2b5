/*
 * Runs a string whose frame handlers push the cowboy and whose tick steers him to the opponent.
 * Frame 0 clears hit_opponent, a hit on the opponent sets it, and from then on each tick moves him
 * a step closer, on top of the pushes. The down flag picks the push direction and leaves out the
 * push on frame 1.
 */
#include "characters/swordandgun/ThreeCombo.h"

#include "characters/swordandgun/Cowboy.h"
#include "sim/fixed/FixedMath.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

void ThreeCombo::push(Fixed speed) {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return;
  // The direction is normalised, so speed is the full length of the push: at 10, the upward
  // version gives about 4.47 forward and 8.94 up.
  const FixedVec2 force =
      down ? FixedMath::normalized_vec_times(Fixed::from_text("0.85"), Fixed::one(), speed)
           : FixedMath::normalized_vec_times(Fixed::from_text("0.5"), -Fixed::one(), speed);
  c->reset_momentum();
  c->apply_force_relative(force.x, force.y);
}

sim::StateResult ThreeCombo::_frame_0() {
  hit_opponent = false;
  return std::nullopt;
}

sim::StateResult ThreeCombo::_frame_1() {
  if (!down) push(Fixed::from_text("4.0"));
  return std::nullopt;
}

sim::StateResult ThreeCombo::_frame_6() {
  push(Fixed::from_text("8.0"));
  if (down && !particle_scene.empty()) {
    if (const Cowboy* c = dynamic_cast<Cowboy*>(fighter())) {
      const FixedVec2 dir = FixedMath::normalized_vec(Fixed::from_text("0.85"), Fixed::one());
      // Only x is mirrored by facing; the downward slope is the same on both sides.
      spawn_particle_relative(particle_scene, {}, {dir.x * Fixed::from_int(c->get_facing_int()), dir.y});
    }
  }
  return std::nullopt;
}

sim::StateResult ThreeCombo::_frame_10() {
  push(Fixed::from_text("10.0"));
  return std::nullopt;
}

sim::StateResult ThreeCombo::_frame_19() {
  push(Fixed::from_text("12.0"));
  return std::nullopt;
}

sim::StateResult ThreeCombo::_tick() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  sim::Fighter* other = c ? c->opponent() : nullptr;
  if (!hit_opponent || !other) return std::nullopt;
  const engine::Vector2i mine = c->get_hurtbox_center();
  const engine::Vector2i theirs = other->get_hurtbox_center();
  const Fixed dx = Fixed::from_int(theirs.x - mine.x);
  const Fixed dy = Fixed::from_int(theirs.y - mine.y);
  // The step has a fixed length whatever the gap, so closing in stops at the minimum distance.
  if (FixedMath::vec_len(dx, dy) <= TRACKING_MIN_DIST) return std::nullopt;
  const FixedVec2 step = FixedMath::normalized_vec_times(dx, dy, TRACKING_SPEED);
  c->move_directly(step.x, step.y);
  return std::nullopt;
}

void ThreeCombo::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  // Hits on other objects do not start the homing.
  if (c && &obj == c->opponent()) hit_opponent = true;
  CharacterState::_on_hit_something(obj, hitbox);
}

}  // namespace characters::swordandgun
