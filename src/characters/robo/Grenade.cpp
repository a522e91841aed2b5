/*
 * Reads one throw vector from the move's data and uses it for the robot's flipped sprite, the
 * spawn height and the launch force. Entry prepares the first two, and process_projectile launches
 * the grenade and records its name on the robot.
 */
#include "characters/robo/Grenade.h"
#include "sim/object/BaseObj.h"

#include <algorithm>

#include "characters/robo/Robot.h"
#include "characters/robo/RobotConstants.h"

namespace characters::robo {

namespace {
constexpr std::int64_t PERCENT = 100;
constexpr std::int64_t HIGH_SPAWN_Y = -32;
constexpr std::int64_t LOW_SPAWN_Y = 16;
}  // namespace

// Without usable data the throw is (100, 0), level; a bad part falls back alone, so y 40 with no x
// gives (100, 40).
sim::FixedVec2 Grenade::throw_vector() const {
  std::int64_t x = PERCENT, y = 0;
  if (data.is_dictionary()) {
    const engine::Variant vx = data.as_dictionary().get("x");
    const engine::Variant vy = data.as_dictionary().get("y");
    if (vx.is_int()) x = std::clamp<std::int64_t>(vx.as_int(), -PERCENT, PERCENT);
    if (vy.is_int()) y = std::clamp<std::int64_t>(vy.as_int(), -PERCENT, PERCENT);
  }
  return {sim::Fixed::from_int(x), sim::Fixed::from_int(y)};
}

sim::StateResult Grenade::_enter() {
  // Positive y points down; a level throw, y 0, uses the high spawn point.
  const bool down = throw_vector().y > sim::Fixed::zero();
  if (Robot* r = robot()) r->sprite_flipped_v = down;
  projectile_pos_y = down ? LOW_SPAWN_Y : HIGH_SPAWN_Y;
  return std::nullopt;
}

void Grenade::_exit() {
  // Undone on exit so the flip does not carry into the next state.
  if (Robot* r = robot()) r->sprite_flipped_v = false;
}

void Grenade::process_projectile(sim::BaseObj& projectile) {
  const sim::FixedVec2 v = throw_vector();
  const sim::FixedVec2 force = xy_to_dir(v.x, v.y, RobotStateConstants::GRENADE_SPEED);
  projectile.set_grounded(false);
  projectile.apply_force(force.x, force.y);
  if (Robot* r = robot()) r->grenade_object = projectile.obj_name;
}

bool Grenade::is_usable() const {
  const Robot* r = robot();
  return RobotState::is_usable() && r && r->grenade() == nullptr;
}

}  // namespace characters::robo
