/*
 * Tick 0 sets the move's length, and process_projectile turns the player's chosen x and y into a
 * spot for the spawned image. is_usable refuses the move while an image is already out, so one is
 * placed at a time.
 */
#include "characters/swordandgun/Foresight.h"

#include <algorithm>

#include "characters/swordandgun/Cowboy.h"
#include "sim/fixed/FixedMath.h"
#include "sim/states/MoveDataPart.h"

namespace characters::swordandgun {

sim::StateResult Foresight::_frame_0() {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  anim_length = c && c->combo_count > 0 ? 10 : 14;
  return std::nullopt;
}

void Foresight::process_projectile(sim::BaseObj& projectile) {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return;
  const sim::FixedVec2 offset = xy_to_dir(Fixed::from_int(sim::data_part(data, "x")),
                                          Fixed::from_int(sim::data_part(data, "y")), MAX_DIST);
  c->setup_foresight(projectile);
  const engine::Vector2i pos = c->get_pos();
  const std::int64_t x = pos.x + sim::FixedMath::round(offset.x * X_MULTIPLIER);
  // The floor is y 0 and up is negative: from y -20, a rounded offset of 50 would give 30 and is
  // held at 0.
  const std::int64_t y = std::min<std::int64_t>(pos.y + sim::FixedMath::round(offset.y * Y_MULTIPLIER), 0);
  projectile.set_pos(x, y);
  projectile.update_data();
}

bool Foresight::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  return c && CharacterState::is_usable() && !c->after_image();
}

}  // namespace characters::swordandgun
