/*
 * Plays its effect once on entry, moves the fighter under friction, gravity and forces each tick,
 * and is usable only when the super's own checks pass and a hit or combo backs it.
 */
#include "sim/states/InstantCancel.h"

#include "sim/fighter/Fighter.h"

namespace sim {

void InstantCancel::play_cancel_effect() {
  Fighter* f = fighter();
  if (!f) return;
  const engine::Vector2i offset = f->hurtbox_pos_relative();
  spawn_particle_relative(EFFECT_SCENE, {Fixed::from_int(offset.x), Fixed::from_int(offset.y)});
  f->prediction_effect();
}

StateResult InstantCancel::_enter() {
  play_cancel_effect();
  return std::nullopt;
}

StateResult InstantCancel::_tick() {
  if (Fighter* f = fighter()) {
    f->apply_fric();
    f->apply_grav();
    f->apply_forces();
  }
  return std::nullopt;
}

bool InstantCancel::is_usable() const {
  const Fighter* f = fighter();
  if (!f || !SuperMove::is_usable()) return false;
  if (!f->hit_fighter_last() && f->combo_count <= 0) return false;
  const StateInterface* current = f->current_state();
  if (!current) return true;
  const std::string& name = current->get_name();
  // A substring match, so a state whose name merely contains INSTANT_CANCEL blocks it too, while
  // Burst must match exactly.
  return name != "Burst" && name.find(INSTANT_CANCEL) == std::string::npos;
}

}  // namespace sim
