/*
 * Tick 0 decides whether the launch came from the cowboy's own object and keeps the answer in
 * hit_self, which _tick reads to clear the opponent's combo on every tick of the state.
 */
#include "characters/swordandgun/CowboyHurtAerial.h"

#include "sim/fighter/Fighter.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::swordandgun {

void CowboyHurtAerial::reset_opponent_combo() {
  const sim::Fighter* f = fighter();
  if (sim::Fighter* other = f ? f->opponent() : nullptr) other->reset_combo();
}

sim::StateResult CowboyHurtAerial::_frame_0() {
  // Cleared before the early returns, so an ordinary launch can't inherit the flag from an earlier
  // one.
  hit_self = false;
  sim::Fighter* f = fighter();
  if (!f || hitbox.host.empty()) return std::nullopt;
  sim::BaseObj* source = f->obj_from_name(hitbox.host);
  if (!source || source == f || source->get_fighter() != f) return std::nullopt;
  for (sim::Hitbox* box : all_hitbox_nodes) {
    // The source is listed as already hit before the box goes live, which keeps the box from
    // striking it.
    box->add_hit_object(source->obj_name);
    activate_hitbox(*box);
  }
  hit_self = true;
  source->disable();
  return std::nullopt;
}

sim::StateResult CowboyHurtAerial::_tick() {
  if (hit_self) reset_opponent_combo();
  return HurtAerial::_tick();
}

void CowboyHurtAerial::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& box) {
  HurtAerial::_on_hit_something(obj, box);
  reset_opponent_combo();
}

}  // namespace characters::swordandgun
