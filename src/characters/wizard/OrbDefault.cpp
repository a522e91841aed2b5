/*
 * Runs the orb's per-tick step in a fixed order: travel, queued attack, lifetime check, push
 * countdown. Both states share orb_step, and Sword adds its own sprite and hitbox settings around
 * it.
 */
#include "characters/wizard/OrbDefault.h"

#include "characters/wizard/Orb.h"
#include "characters/wizard/WizardState.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::wizard {

Orb* OrbDefault::orb() const { return dynamic_cast<Orb*>(host); }

bool OrbDefault::orb_step() {
  Orb* o = orb();
  if (!o) return false;
  sprite_animation = o->on_fire() ? "OrbFire" : "Orb";
  if (o->frozen) return false;
  if (!o->locked) o->travel_towards_creator();
  o->attempt_triggered_attack();
  // The check follows the attack, so one queued for the last tick still goes off.
  if (current_tick >= lifetime) {
    o->disable();
    return false;
  }
  // Counting down after travel gives a push of N ticks N shoves.
  if (o->push_ticks > 0) --o->push_ticks;
  return true;
}

sim::StateResult OrbDefault::_tick() {
  orb_step();
  return std::nullopt;
}

void Sword::scale_hitboxes() {
  const Orb* o = orb();
  const bool scale = o && !o->locked;
  for (std::size_t i = 0; i < 2; ++i) {
    if (sim::Hitbox* hitbox = hitbox_at(*this, i)) hitbox->scale_combo = scale;
  }
}

sim::StateResult Sword::_enter() {
  scale_hitboxes();
  return std::nullopt;
}

sim::StateResult Sword::_tick() {
  orb_step();
  if (const Orb* o = orb()) sprite_animation = o->on_fire() ? "SwordFire" : "Sword";
  // Repeated every tick because the lock can change during the swing.
  scale_hitboxes();
  return std::nullopt;
}

}  // namespace characters::wizard
