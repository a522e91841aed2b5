/*
 * Turns the player's direction into fixed per-tick steps in _frame_0, then lets _tick move the
 * fighter by them once _frame_12 has set moving. Before that, ordinary forces carry the fighter.
 * The kick ends by landing, by rising too long, or by hopping off an object.
 */
#include "characters/stickman/DiveKick.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

engine::Vector2i DiveKick::direction() const {
  // Without a dictionary the kick goes forward and down; inside one, a missing or non-integer part
  // counts as 0.
  if (!data.is_dictionary()) return {1, 1};
  const auto part = [&](const char* key) -> std::int64_t {
    const engine::Variant v = data.as_dictionary().get(key);
    return v.is_int() ? std::clamp<std::int64_t>(v.as_int(), -1, 1) : 0;
  };
  return {part("x"), part("y")};
}

sim::StateResult DiveKick::_frame_0() {
  if (!grounded) {
    const sim::FixedVec2 vel = host->get_vel();
    // An airborne start keeps part of its horizontal speed and loses all vertical speed.
    host->set_vel(vel.x * MOMENTUM_REDUCTION, Fixed::zero());
  }
  const engine::Vector2i dir = direction();
  moving = false;
  move_x_modifier = std::abs(dir.x) * x_modifier_amount;
  move_y_modifier = dir.y * y_modifier_amount;
  move_x_amount = move_x + move_x_modifier;
  // With the default 3 and 2, dir.y of 1 gives 5, 0 gives 3 and -1 gives -5.
  move_y_amount = move_y * (dir.y < 0 ? -1 : 1) + move_y_modifier;
  return std::nullopt;
}

sim::StateResult DiveKick::_frame_11() {
  host->reset_momentum();
  host->apply_force_relative(move_x + move_x_modifier, move_y + move_y_modifier);
  return std::nullopt;
}

sim::StateResult DiveKick::_frame_12() {
  moving = true;
  return std::nullopt;
}

sim::StateResult DiveKick::_tick() {
  const sim::Fighter* f = fighter();
  const engine::Vector2i dir = direction();
  // Shortens the airborne startup: tick 3 jumps to 9 with initiative and to 6 without.
  if (!grounded && current_tick == 3) current_tick = f && f->initiative ? 9 : 6;
  if (dir.y < 0 && current_tick > 20) return std::string("DiveKickHopLong");
  if (moving) {
    host->move_directly_relative(move_x_amount, move_y_amount);
  } else {
    host->apply_forces();
  }
  // The wait lets a kick begun on the ground leave it before contact counts as landing.
  if (current_tick > (grounded ? 10 : 5) && host->is_grounded()) {
    host->reset_momentum();
    // Half the horizontal step is kept as a slide, in whole numbers: (3 + 2) / 2 gives 2.
    host->apply_force_relative((move_x + move_x_modifier) / 2, std::int64_t{0});
    return std::string("Landing");
  }
  return std::nullopt;
}

void DiveKick::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  Ninja* n = ninja_owner(*host);
  // Needs a non-fighter object sharing the ninja's id. Clearing can_divekick_hop below stops a
  // second hop until it is set again.
  if (n && n->can_divekick_hop && obj.id == n->id && !dynamic_cast<sim::Fighter*>(&obj)) {
    queue_state_change("DiveKickHop");
    n->feinting = false;
    n->hitlag_ticks = 0;
    n->can_divekick_hop = false;
  }
  CharacterState::_on_hit_something(obj, hitbox);
}

}  // namespace characters::stickman
