/*
 * Carries the finisher from hop to slam. The first tick lifts him off the ground, later ticks
 * swish sideways while gravity and forces pull him down, and the first grounded tick releases the
 * opponent, strikes and queues Landing. The landed flag makes the slam happen once and stops the
 * swishes.
 */
#include "characters/swordandgun/IzunaDrop.h"

#include "characters/swordandgun/Cowboy.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::swordandgun {

sim::StateResult IzunaDrop::_frame_0() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  landed = false;
  c->view.z_index = 1;
  c->apply_force_relative(-BACKWARDS_SPEED, LIFT_SPEED);
  // Lifting him one pixel and clearing grounded keeps the landing test, which starts at tick 2,
  // from taking the take-off for a landing.
  c->move_directly(0, -1);
  c->set_grounded(false);
  return std::nullopt;
}

sim::StateResult IzunaDrop::_tick() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  sim::Fighter* other = c->opponent();
  if (current_tick <= 10) dir = c->get_facing_int();
  if (current_tick > 1 && !landed && c->is_grounded()) {
    // The slam: let go, strike and land.
    landed = true;
    if (!released) _release();
    for (sim::Hitbox* hitbox : all_hitbox_nodes) activate_hitbox(*hitbox);
    if (!particle_scene.empty()) spawn_particle_relative(particle_scene);
    queue_state_change("Landing", LANDING_LAG);
    if (other) other->update_facing();
  } else if (current_tick > 10 && current_tick % 8 == 0 && !landed) {
    // Swishes fall on ticks 16, 24, 32 and so on, until he lands.
    c->update_data();
    c->move_directly_relative(SWISH_STEP, 0);
    if (other) {
      const std::int64_t toward = c->get_opponent_dir();
      dir = c->reverse_state ? toward : -toward;
      c->set_facing(dir);
    }
    c->play_sound("IzunaSwish");
  }
  c->apply_grav_custom(GRAV, FALL_SPEED);
  c->apply_forces_no_limit();
  const bool falling = c->get_vel().y > Fixed::zero();
  c->view.flipped_v = falling;
  if (other) other->view.flipped_v = falling;
  return std::nullopt;
}

// The flips are set by _tick, so an interrupted fall must clear both here or the fighters would
// stay upside down.
void IzunaDrop::_exit() {
  ThrowState::_exit();
  sim::Fighter* f = fighter();
  if (!f) return;
  f->view.flipped_v = false;
  if (sim::Fighter* other = f->opponent()) other->view.flipped_v = false;
}

void IzunaDrop::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  ThrowState::_on_hit_something(obj, hitbox);
  if (Cowboy* c = dynamic_cast<Cowboy*>(fighter())) c->gain_super_meter(SUPER_GAIN, SUPER_GAIN_STALE);
}

}  // namespace characters::swordandgun
