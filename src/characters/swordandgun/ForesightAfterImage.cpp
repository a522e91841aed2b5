/*
 * The image carries the detonate order and its state acts on it, counting down before the blast.
 * Expiry, a hit and the explosion all end in disable(), which also clears the cowboy's reference.
 */
#include "characters/swordandgun/ForesightAfterImage.h"

#include "characters/swordandgun/Cowboy.h"
#include "engine/ValueHash.h"

namespace characters::swordandgun {

void ForesightAfterImage::disable() {
  // Read before the base call changes it, so a repeated disable does not touch the cowboy again.
  const bool was_live = !disabled;
  BaseProjectile::disable();
  if (!was_live) return;
  // The name must match, so an old image going away can't erase the reference to a newer one.
  if (Cowboy* cowboy = cowboy_owner(*this); cowboy && cowboy->after_image_object == obj_name)
    cowboy->after_image_object.clear();
}

void ForesightAfterImage::hit_by(const sim::HitboxData& record) {
  BaseProjectile::hit_by(record);
  detonating = false;
  disable();
}

std::uint32_t ForesightAfterImage::state_hash() const {
  return engine::value_hash(
      engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()), detonating});
}

sim::StateResult ForesightDefault::_tick() {
  auto* image = dynamic_cast<ForesightAfterImage*>(host);
  if (!image || image->disabled) return std::nullopt;
  if (current_tick > LIFETIME) {
    image->disable();
    return std::nullopt;
  }
  // The countdown moves only once the order is given: with 3 rift frames left, the third ordered
  // tick explodes.
  if (image->detonating && --rift_frames <= 0) explode();
  return std::nullopt;
}

void ForesightDefault::explode() {
  auto* image = dynamic_cast<ForesightAfterImage*>(host);
  if (!image) return;
  const engine::Vector2i pos = image->get_pos();
  if (sim::BaseObj* blast = image->spawn_object(PROJECTILE, 0, 0)) {
    blast->set_pos(pos.x, pos.y + EXPLOSION_HEIGHT);
    blast->update_data();
  }
  image->disable();
}

}  // namespace characters::swordandgun
