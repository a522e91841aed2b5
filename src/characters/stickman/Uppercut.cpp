/*
 * Sets up the uppercut's invulnerability, carried speed and block rule on frame 0, then ends the
 * invulnerability on later frames. Each tick runs gravity and forces and watches for the landing.
 * What frame 0 records in was_neutral_hit is read when a hit connects.
 */
#include "characters/stickman/Uppercut.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::stickman {

sim::Hitbox* Uppercut::hitbox_2() const {
  return all_hitbox_nodes.size() > 1 ? all_hitbox_nodes[1] : nullptr;
}

sim::StateResult Uppercut::_frame_0() {
  Ninja* n = ninja_owner(*host);
  if (!n) return std::nullopt;
  const sim::Fighter* other = n->opponent();
  was_neutral_hit = !air && !(other && other->is_in_hurt_state());
  if (n->initiative && n->is_grounded()) n->start_invulnerability();
  if (air_type != AirType::Aerial) {
    // Only speed in the facing direction survives, at a third: x velocity 9 facing right becomes
    // 3, with y kept. Moving backward or standing still in x leaves the ninja stopped on both
    // axes.
    const sim::FixedVec2 vel = n->get_vel();
    n->reset_momentum();
    if (sim::FixedMath::sign(vel.x) == n->get_facing_int()) n->set_vel(vel.x / Fixed::from_int(3), vel.y);
  }
  // Reset on each use, because on_got_blocked leaves it true on the hitbox.
  if (sim::Hitbox* second = hitbox_2()) second->block_punishable = false;
  return std::nullopt;
}

sim::StateResult Uppercut::_frame_4() {
  host->end_invulnerability();
  return std::nullopt;
}

sim::StateResult Uppercut::_frame_8() {
  host->end_throw_invulnerability();
  return std::nullopt;
}

sim::StateResult Uppercut::_frame_9() {
  host->end_invulnerability();
  return std::nullopt;
}

sim::StateResult Uppercut::_tick() {
  host->apply_grav();
  host->apply_forces();
  // The start on the ground must not count as a landing: force_tick 4 allows it from tick 11,
  // force_tick 14 from tick 15.
  if (current_tick > std::max<std::int64_t>(force_tick, 1) && host->is_grounded() && current_tick > 10)
    return std::string("UppercutLanding");
  return std::nullopt;
}

void Uppercut::on_got_blocked() {
  CharacterState::on_got_blocked();
  if (sim::Hitbox* second = hitbox_2()) second->block_punishable = true;
}

void Uppercut::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  if (!air) {
    host->apply_force(std::int64_t{0}, std::int64_t{6});
    // Only a hit on a fighter arms this; striking another object does not.
    if (was_neutral_hit && dynamic_cast<sim::Fighter*>(&obj)) {
      if (Ninja* n = ninja_owner(*host)) {
        n->cancel_opponent_hitstun_pending = true;
        n->cancel_opponent_hitstun_countdown = -1;
      }
    }
  }
  CharacterState::_on_hit_something(obj, hitbox);
}

}  // namespace characters::stickman
