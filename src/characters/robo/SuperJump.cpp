/*
 * Layers armor and extra air movements on the shared jump by hooking fixed frames of it.
 */
#include "characters/robo/SuperJump.h"

#include "sim/fighter/Fighter.h"

namespace characters::robo {

sim::StateResult SuperJump::_frame_7() {
  // The base launch runs first, and its result is returned so that a state change it asks for is
  // kept.
  sim::StateResult next = Jump::_frame_7();
  if (sim::Fighter* f = fighter()) f->has_projectile_armor_flag = true;
  return next;
}

sim::StateResult SuperJump::_frame_8() {
  if (sim::Fighter* f = fighter()) f->air_movements_left = AIR_MOVEMENTS;
  return std::nullopt;
}

sim::StateResult SuperJump::_frame_38() {
  if (sim::Fighter* f = fighter()) f->has_projectile_armor_flag = false;
  return std::nullopt;
}

}  // namespace characters::robo
