/*
 * Frame 1 draws a scene name and leaves it in projectile_scene. process_projectile, given the
 * resulting object, charges hover_left and records the object's name in boulder_projectile.
 * is_usable reads both back, so the move is refused while a name is recorded or the gauge cannot
 * cover the cost.
 */
#include "characters/wizard/ConjurePebble.h"

#include "characters/wizard/Wizard.h"

namespace characters::wizard {

sim::StateResult ConjurePebble::_frame_1() {
  auto* w = dynamic_cast<Wizard*>(fighter());
  if (!w) return std::nullopt;
  engine::Array boulders;
  for (std::string_view scene : BOULDERS) boulders.push_back(std::string(scene));
  std::string scene = w->randi_choice(boulders).as_string();
  // The roll runs from 0 to 99, so a chance of 15 matches 0 to 14. The boulder has already been
  // drawn by then and is simply replaced.
  if (w->randi_range(0, 99) < NON_BOULDER_CHANCE) {
    engine::Array items;
    engine::Array weights;
    for (std::size_t i = 0; i < SILLY_ITEMS.size(); ++i) {
      items.push_back(std::string(SILLY_ITEMS[i]));
      weights.push_back(SILLY_ITEM_WEIGHTS[i]);
    }
    scene = w->randi_weighted_choice(items, weights).as_string();
  }
  if (w->should_hide_rng()) scene = std::string(GHOST_BOULDER);
  projectile_scene = scene;
  return std::nullopt;
}

sim::StateResult ConjurePebble::_frame_4() {
  if (host) host->play_sound("HitBass");
  return std::nullopt;
}

void ConjurePebble::process_projectile(sim::BaseObj& projectile) {
  auto* w = dynamic_cast<Wizard*>(fighter());
  if (!w) return;
  w->hover_left -= Wizard::TK_HOVER_AMOUNT;
  w->boulder_projectile = projectile.obj_name;
}

bool ConjurePebble::is_usable() const {
  const auto* w = dynamic_cast<const Wizard*>(fighter());
  return w && SuperMove::is_usable() && w->boulder_projectile.empty() &&
         w->hover_left >= Wizard::TK_HOVER_AMOUNT;
}

}  // namespace characters::wizard
