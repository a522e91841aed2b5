/*
 * Moves the host by a constant step each tick until it fizzles. _tick tests ground and walls
 * first, then the lifetime, and calls move only while hit_something is unset, so a fizzle on
 * contact also cancels that tick's step. Hits arrive separately through _on_hit_something and end
 * the flight by way of count_hit.
 */
#include "sim/projectile/DefaultFireball.h"

#include "engine/Log.h"
#include "sim/object/BaseObj.h"

namespace sim {

StateResult DefaultFireball::_tick() {
  if (!host) return std::nullopt;
  const engine::Vector2i pos = host->get_pos();
  host->update_grounded();
  if (!hit_something && ((host->is_grounded() && fizzle_on_ground) || (fizzle_on_walls && at_wall(pos.x)))) {
    fizzle_and_drop_hurtbox();
  }
  if (current_tick >= lifetime) {
    fizzle();
  } else if (!hit_something) {
    move();
  }
  // Runs after the move, so the creator's position overrides the step.
  if (follow_creator) {
    if (BaseObj* maker = host->creator()) {
      const engine::Vector2i at = maker->get_pos();
      host->set_pos(at.x, at.y);
    }
  }
  return std::nullopt;
}

void DefaultFireball::move() {
  if (data.is_dictionary() && data.as_dictionary().has("speed_modifier")) {
    const engine::Variant modifier = data.as_dictionary().get("speed_modifier");
    if (modifier.is_int()) {
      const std::int64_t m = modifier.as_int();
      // The modifier is added with its sign, not as a speed: with 2, a step of 4 becomes 6, -3
      // becomes -1, and 0 stays 0.
      host->move_directly_relative(move_x != 0 ? move_x + m : 0, move_y != 0 ? move_y + m : 0);
      return;
    }
    if (!modifier.is_nil()) {
      engine::log_error("DefaultFireball", get_name() + ": speed_modifier must be a whole number, got " +
                                               modifier.to_display_string());
    }
  }
  // The decimal pair replaces both whole steps at once: 0.5 and 0 with a move_y of 3 moves by
  // (0.5, 0).
  if (move_x_string > Fixed::zero() || move_y_string > Fixed::zero()) {
    host->move_directly_relative(move_x_string, move_y_string);
  } else {
    host->move_directly_relative(move_x, move_y);
  }
}

void DefaultFireball::_on_hit_something(BaseObj& obj, ObjectHitbox& /*hitbox*/) {
  if (clash || (fizzle_on_hit_opponent && is_fighter(obj))) count_hit(obj);
}

}  // namespace sim
