/*
 * Places the slice's hitboxes at an aimed point and manages the limits on its use. A slice that
 * isn't a follow-up stores its point in the cowboy, and a follow-up reads that point back, so it
 * strikes where the last one did. The flags for the air stall and the ground bounce also live on
 * the cowboy and outlast this state.
 */
#include "characters/swordandgun/LightningSlice.h"

#include <algorithm>

#include "characters/swordandgun/Cowboy.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/MoveDataPart.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

bool LightningSlice::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c || !CharacterState::is_usable()) return false;
  // The neutral and the aimed slice exclude each other: the combo count allows at most one of them
  // at a time.
  return neutral ? c->combo_count == 0 : c->combo_count > 0;
}

sim::StateResult LightningSlice::_frame_0() {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  stall = false;
  if (c) {
    // The bounce is settled before this slice hits, so the flag its own hit sets affects later
    // slices.
    for (sim::Hitbox* hitbox : all_hitbox_nodes)
      hitbox->air_ground_bounce = !c->lightning_slice_ground_bounced;
  }
  return std::nullopt;
}

sim::StateResult LightningSlice::_frame_1() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (c && !c->used_aerial_l_slice) {
    c->set_vel(c->get_vel().x, Fixed::zero());
    c->used_aerial_l_slice = true;
    stall = true;
  }
  return std::nullopt;
}

sim::StateResult LightningSlice::_frame_8() {
  if (!particle_scene.empty()) spawn_particle_relative(particle_scene);
  return std::nullopt;
}

sim::StateResult LightningSlice::_tick() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  std::int64_t x = DEFAULT_HITBOX_X;
  std::int64_t y = DEFAULT_HITBOX_Y;
  if (followup) {
    x = c->lightning_slice_x;
    y = c->lightning_slice_y;
  } else {
    const std::int64_t facing = c->get_facing_int();
    const FixedVec2 aim = neutral ? xy_to_dir(Fixed::from_int(50 * facing), Fixed::zero(), TRACKING_DISTANCE)
                                  : xy_to_dir(Fixed::from_int(sim::data_part(data, "x")),
                                              Fixed::from_int(sim::data_part(data, "y")), TRACKING_DISTANCE);
    // Facing left, the neutral aim is 50 * -1, and multiplying by facing again turns the offset
    // positive, because hitbox x counts forward.
    x = DEFAULT_HITBOX_X + FixedMath::round(aim.x) * facing;
    y = DEFAULT_HITBOX_Y + FixedMath::round(aim.y);
    c->lightning_slice_x = x;
    c->lightning_slice_y = y;
  }
  for (sim::Hitbox* hitbox : all_hitbox_nodes) {
    hitbox->x = x;
    hitbox->y = y;
  }
  return std::nullopt;
}

sim::StateResult LightningSlice::_tick_after() {
  const sim::StateResult result = CharacterState::_tick_after();
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return result;
  // Cancelling jumps from tick 1 to 3, shortening the start-up.
  if (cancel && current_tick == 1) current_tick = 3;
  // With the stall, gravity waits until tick 17; without it, gravity acts from the start.
  if (current_tick > 16 || !stall) c->apply_grav();
  return result;
}

void LightningSlice::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (c && dynamic_cast<sim::Fighter*>(&obj)) c->lightning_slice_ground_bounced = true;
  CharacterState::_on_hit_something(obj, hitbox);
}

}  // namespace characters::swordandgun
