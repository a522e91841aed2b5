/*
 * Steers the sticky bomb until it blows up. _tick either keeps an attached bomb on the opponent or
 * counts how long a loose one stays near, then checks the time limit and the ordered countdown. It
 * replaces the base tick without calling it.
 */
#include "characters/stickman/StickyBombDefault.h"

#include "characters/stickman/StickyBomb.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult StickyBombDefault::_frame_0() {
  DefaultFireball::_frame_0();
  attach_frames = 0;
  return std::nullopt;
}

sim::StateResult StickyBombDefault::_tick() {
  auto* bomb = dynamic_cast<StickyBomb*>(host);
  if (!bomb || bomb->disabled) return std::nullopt;
  sim::BaseObj* opponent = bomb->get_opponent();
  if (bomb->attached && opponent) {
    bomb->set_facing(opponent->get_facing_int());
    const engine::Vector2i centre = opponent->get_hurtbox_center();
    bomb->set_pos(centre.x, centre.y);
  } else {
    bomb->update_grounded();
    if (opponent) {
      const engine::Vector2i a = bomb->get_pos();
      const engine::Vector2i b = opponent->get_hurtbox_center();
      const bool near =
          sim::FixedMath::vec_dist(Fixed::from_int(a.x), Fixed::from_int(a.y), Fixed::from_int(b.x),
                                   Fixed::from_int(b.y)) < ATTACH_DISTANCE;
      // One tick out of reach starts the count again. Invulnerability does not reset it, so a bomb
      // still near can stick as soon as that ends.
      attach_frames = near ? attach_frames + 1 : 0;
      if (attach_frames > ATTACH_AFTER_TICKS && !opponent->invulnerable && !opponent->projectile_invulnerable)
        bomb->attached = true;
    }
  }
  // The age limit comes before an ordered countdown. big_explode changes the state itself, so no
  // state name is returned.
  if (current_tick > BIG_EXPLODE_TICK) {
    bomb->big_explode();
  } else if (bomb->detonating) {
    // Starting from 10, the tenth pass reaches 0 and asks for the blast.
    if (--explode_ticks <= 0) return std::string("Explode");
  }
  return std::nullopt;
}

engine::Array StickyBombDefault::flight_values() const {
  engine::Array values = DefaultFireball::flight_values();
  values.push_back(attach_frames);
  values.push_back(explode_ticks);
  return values;
}

}  // namespace characters::stickman
