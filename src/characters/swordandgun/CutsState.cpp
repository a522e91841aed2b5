/*
 * One class serves both halves of the install, and `end` picks the path in each hook. Opening pays
 * at tick 0 and spawns at tick 6; closing takes the base super's path and removes the object at
 * tick 0.
 */
#include "characters/swordandgun/CutsState.h"

#include "characters/swordandgun/Cowboy.h"

namespace characters::swordandgun {

sim::StateResult CutsState::_frame_0_shared() {
  if (end) return SuperMove::_frame_0_shared();
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  if (scale_combo_meter) ++c->combo_supers;
  c->super_effect(super_freeze_ticks);
  c->use_super_bar();
  return std::nullopt;
}

sim::StateResult CutsState::_frame_0() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c || !end) return std::nullopt;
  if (sim::BaseObj* cuts = c->live_object(c->cut_projectile)) cuts->disable();
  c->prediction_effect();
  return std::nullopt;
}

sim::StateResult CutsState::_frame_6() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c || end) return std::nullopt;
  if (sim::BaseObj* cuts = c->spawn_object(CUTS_SCENE, 0, 0)) {
    // The name is what the closing move later looks up, and the buff starts only if the spawn
    // succeeded.
    c->cut_projectile = cuts->obj_name;
    c->start_1k_cuts_buff();
  }
  return std::nullopt;
}

bool CutsState::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  // The level gate covers both halves: at super_level 2, one available bar is not enough.
  if (!c || c->supers_available < super_level) return false;
  return end ? c->has_1k_cuts() : !c->has_1k_cuts();
}

}  // namespace characters::swordandgun
