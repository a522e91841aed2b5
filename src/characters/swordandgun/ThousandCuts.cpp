/*
 * Centres the object on its owner's hurtbox every tick and ends his buff when it is disabled.
 */
#include "characters/swordandgun/ThousandCuts.h"

#include "characters/swordandgun/Cowboy.h"

namespace characters::swordandgun {

void ThousandCuts::disable() {
  if (disabled) return;
  // An object the cowboy no longer names as his current one is disabled without touching his
  // reference or buff.
  if (Cowboy* cowboy = cowboy_owner(*this); cowboy && cowboy->cut_projectile == obj_name) {
    cowboy->cut_projectile.clear();
    cowboy->end_1k_cuts_buff();
  }
  BaseProjectile::disable();
}

sim::StateResult ThousandCutsDefault::_tick() {
  if (!host) return std::nullopt;
  Cowboy* cowboy = cowboy_owner(*host);
  if (!cowboy) return std::nullopt;
  const engine::Vector2i centre = cowboy->get_hurtbox_center();
  host->set_pos(centre.x, centre.y);
  if (current_tick == 1 || current_tick == 9 || current_tick == 17)
    host->set_facing(cowboy->get_facing_int());
  return std::nullopt;
}

}  // namespace characters::swordandgun
