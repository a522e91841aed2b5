/*
 * At tick 3 the move spawns the blast at the image's position and removes the image itself,
 * without going through the detonating countdown.
 */
#include "characters/swordandgun/ForesightExplosion.h"

#include "characters/swordandgun/Cowboy.h"

namespace characters::swordandgun {

sim::StateResult ForesightExplosion::_frame_3() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  sim::BaseObj* image = c ? c->after_image() : nullptr;
  // is_usable checks only that a name is stored; an image lost before tick 3 leaves the move
  // without a blast.
  if (!image) return std::nullopt;
  const engine::Vector2i pos = image->get_pos();
  if (sim::BaseObj* explosion = c->spawn_object(ForesightConstants::PROJECTILE, 0, 0)) {
    explosion->set_pos(pos.x, pos.y + ForesightConstants::EXPLOSION_HEIGHT);
  }
  image->disable();
  return std::nullopt;
}

bool ForesightExplosion::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  return c && !c->after_image_object.empty() && CharacterState::is_usable();
}

}  // namespace characters::swordandgun
