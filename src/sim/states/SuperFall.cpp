/*
 * Moves the host down by a fixed step each tick and, on frame 1, spawns the particle scene, if one
 * is set, at its hurtbox.
 */
#include "sim/states/SuperFall.h"

#include "sim/fighter/Fighter.h"

namespace sim {

StateResult SuperFall::_frame_1() {
  if (!host || particle_scene.empty()) return std::nullopt;
  const engine::Vector2i offset = host->hurtbox_pos_relative();
  spawn_particle_relative(particle_scene, {Fixed::from_int(offset.x), Fixed::from_int(offset.y)},
                          {Fixed::zero(), Fixed::one()});
  return std::nullopt;
}

StateResult SuperFall::_tick() {
  if (host) host->move_directly(Fixed::zero(), move_speed);
  return std::nullopt;
}

}  // namespace sim
