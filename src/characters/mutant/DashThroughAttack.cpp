/*
 * Runs a dash that passes the opponent and then steers back toward them. Frame 0 records the side
 * the opponent starts on, and _tick compares the current side with it to tell when the mutant has
 * crossed over. Collision is off until frame 10 and gravity until frame 13. A hit or a perfect
 * parry stops the tracking and slows the dash.
 */
#include "characters/mutant/DashThroughAttack.h"

#include <cstdlib>

#include "sim/fighter/Fighter.h"

namespace characters::mutant {

sim::StateResult DashThroughAttack::_frame_0() {
  tracking = false;
  tracked = false;
  apply_grav = false;
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->colliding_with_opponent = false;
  if (const sim::Fighter* other = f->opponent()) start_side = f->get_object_dir(*other) < 0 ? -1 : 1;
  return std::nullopt;
}

sim::StateResult DashThroughAttack::_frame_6() {
  if (sim::Fighter* f = fighter()) f->turn_around();
  return std::nullopt;
}

sim::StateResult DashThroughAttack::_frame_10() {
  if (sim::Fighter* f = fighter()) f->colliding_with_opponent = true;
  return std::nullopt;
}

sim::StateResult DashThroughAttack::_frame_13() {
  apply_grav = true;
  return std::nullopt;
}

sim::StateResult DashThroughAttack::_frame_15() {
  if (sim::Fighter* f = fighter()) f->set_vel(f->get_vel().x * END_X_KEEP, Fixed::zero());
  return std::nullopt;
}

sim::StateResult DashThroughAttack::_tick() {
  sim::Fighter* f = fighter();
  const sim::Fighter* other = f ? f->opponent() : nullptr;
  if (!f || !other) return BeastState::_tick();
  const std::int64_t d = std::abs(other->get_pos().x - f->get_pos().x);
  const std::int64_t side = f->get_object_dir(*other) < 0 ? -1 : 1;
  // Tracking starts once per use, inside the tick window, after crossing and with enough
  // horizontal distance; tracked stays set so that it can't start again.
  if (!tracked && current_tick >= TRACK_FIRST_TICK && current_tick <= TRACK_LAST_TICK && side != start_side &&
      d >= MIN_TRACKING_SPEED) {
    tracking = true;
    tracked = true;
    f->set_vel(f->get_vel().x, Fixed::zero());
  }
  if (tracking && side == start_side) tracking = false;
  // The way back is opposite to start_side: with the opponent first on the right (1), the mutant
  // ends up to their right and moves at -TRACKING_SPEED. Closer than MIN_TRACKING_SPEED, the
  // velocity is no longer renewed here.
  if (tracking && d >= MIN_TRACKING_SPEED)
    f->set_vel(Fixed::from_int(-start_side * TRACKING_SPEED), f->get_vel().y);
  return BeastState::_tick();
}

void DashThroughAttack::slow_down() {
  tracking = false;
  if (sim::Fighter* f = fighter()) f->set_vel(f->get_vel().x * HIT_X_KEEP, Fixed::zero());
}

void DashThroughAttack::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  BeastState::_on_hit_something(obj, hitbox);
  slow_down();
}

void DashThroughAttack::on_got_perfect_parried() {
  BeastState::on_got_perfect_parried();
  slow_down();
}

}  // namespace characters::mutant
