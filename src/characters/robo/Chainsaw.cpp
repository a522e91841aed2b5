/*
 * Turns two directions from the move's data into angles and moves two hitboxes along the arc
 * between them. Entry reads the directions, frame 0 forgets the last sweep's position, and each
 * tick derives the blade's place from current_tick alone. The previous place is kept only to work
 * out which way the blade pushes.
 */
#include "characters/robo/Chainsaw.h"
#include "sim/object/BaseObj.h"

#include <algorithm>

#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::robo {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

constexpr std::int64_t PERCENT = 100;

// A missing or non-integer part keeps its default, and each part is clamped on its own before
// scaling to -1..1: {150, -50} gives (1, -0.5).
FixedVec2 direction(const engine::Variant& data, const char* key, std::int64_t default_x,
                    std::int64_t default_y) {
  std::int64_t x = default_x, y = default_y;
  if (data.is_dictionary()) {
    const engine::Variant dir = data.as_dictionary().get(key);
    if (dir.is_dictionary()) {
      const engine::Variant vx = dir.as_dictionary().get("x");
      const engine::Variant vy = dir.as_dictionary().get("y");
      if (vx.is_int()) x = std::clamp<std::int64_t>(vx.as_int(), -PERCENT, PERCENT);
      if (vy.is_int()) y = std::clamp<std::int64_t>(vy.as_int(), -PERCENT, PERCENT);
    }
  }
  return {sim::Fixed::from_int(x) / sim::Fixed::from_int(PERCENT),
          sim::Fixed::from_int(y) / sim::Fixed::from_int(PERCENT)};
}

}  // namespace

void Chainsaw::init() {
  // The timing is set before the shared set-up builds the hitbox schedule from it.
  for (engine::Node* child : get_children()) {
    if (auto* box = dynamic_cast<sim::Hitbox*>(child)) {
      // One tick later than the sweep's own count: a sweep over 10 to 19 gives start 11 and 10
      // active ticks.
      box->start_tick = chainsaw_start_tick + 1;
      box->active_ticks = chainsaw_end_tick - chainsaw_start_tick + 1;
    }
  }
  iasa_on_hit = chainsaw_end_tick;
  RobotState::init();
}

sim::StateResult Chainsaw::_enter() {
  const FixedVec2 s = direction(data, "Start", PERCENT, 0);
  const FixedVec2 e = direction(data, "End", 0, -PERCENT);
  const bool left = host && host->get_facing_int() < 0;
  start_x = s.x;
  // The tick multiplies the height by the facing, so it is negated here for a robot facing left.
  // The two signs cancel and a direction chosen upward stays upward.
  start_y = left ? -s.y : s.y;
  end_x = e.x;
  end_y = left ? -e.y : e.y;
  return std::nullopt;
}

sim::StateResult Chainsaw::_frame_0() {
  last_hitbox_x.reset();
  last_hitbox_y.reset();
  iasa_at = CHAINSAW_IASA_AT;
  return std::nullopt;
}

sim::StateResult Chainsaw::_tick() {
  if (!host) return std::nullopt;
  if (current_tick < chainsaw_start_tick || current_tick > chainsaw_end_tick) {
    arm_shown = false;
    return std::nullopt;
  }
  const Fixed span = Fixed::from_int(chainsaw_end_tick - chainsaw_start_tick);
  // Runs from 0 to 1: at tick 13 of a sweep over 10 to 19 it is 3/9. The end tick must differ from
  // the start tick, as their difference is the divisor.
  const Fixed t = FixedMath::abs(Fixed::from_int(chainsaw_start_tick - current_tick) / span);
  const Fixed angle = FixedMath::lerp_angle(FixedMath::vec_to_angle(start_x, start_y),
                                            FixedMath::vec_to_angle(end_x, end_y), t);
  const FixedVec2 unit = FixedMath::angle_to_vec(angle);
  const FixedVec2 p{unit.x * HITBOX_DISTANCE, unit.y * HITBOX_DISTANCE};
  const FixedVec2 q{p.x / Fixed::from_int(2), p.y / Fixed::from_int(2)};
  const std::int64_t f = host->get_facing_int();
  engine::Vector2i c = host->hurtbox_pos_relative();
  c.x *= f;
  // c.x already carries the facing once, so this second factor cancels it and only the swing
  // itself is mirrored.
  const std::int64_t blade_x = f * (FixedMath::round(p.x) + c.x);
  const std::int64_t blade_y = FixedMath::floor(p.y) * f + c.y - CHAINSAW_HITBOX_RAISE;
  if (all_hitbox_nodes.size() >= 2) {
    sim::Hitbox& blade = *all_hitbox_nodes[0];
    sim::Hitbox& inner = *all_hitbox_nodes[1];
    // Used on the first active tick, and whenever the blade has not moved, since there is then no
    // motion to take a direction from.
    FixedVec2 dir{Fixed::one(), -Fixed::one()};
    if (last_hitbox_x && last_hitbox_y && (blade_x != *last_hitbox_x || blade_y != *last_hitbox_y))
      dir = FixedMath::normalized_vec(Fixed::from_int(blade_x - *last_hitbox_x),
                                      Fixed::from_int(blade_y - *last_hitbox_y));
    blade.x = blade_x;
    blade.y = blade_y;
    inner.x = f * (FixedMath::round(q.x) + c.x);
    inner.y = FixedMath::floor(q.y) * f + c.y - CHAINSAW_HITBOX_RAISE;
    for (sim::Hitbox* box : {&blade, &inner}) {
      box->dir_x = dir.x;
      box->dir_y = dir.y;
    }
  }
  last_hitbox_x = blade_x;
  last_hitbox_y = blade_y;
  arm_shown = true;
  arm_angle = angle;
  return std::nullopt;
}

// The state can be left in mid-sweep, so the arm is hidden here as well as in the tick.
void Chainsaw::_exit() {
  arm_shown = false;
  last_hitbox_x.reset();
  last_hitbox_y.reset();
}

}  // namespace characters::robo
