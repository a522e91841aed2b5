/*
 * Each tick the state places the wind box from the robot's live body position and pushes an
 * overlapping opponent toward the robot for as long as the wind blows.
 */
#include "characters/robo/MissileState.h"

#include "characters/robo/Robot.h"

namespace characters::robo {

namespace {

// Strict comparisons: boxes that merely share an edge do not overlap.
bool overlaps(const sim::BoxAabb& a, const sim::BoxAabb& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

}  // namespace

sim::StateResult MissileState::_tick() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  const std::int64_t cx = r->chara.get_x() + wind_x * r->get_facing_int();
  const std::int64_t cy = r->chara.get_y() + wind_y;
  wind_box = {cx - wind_width, cx + wind_width, cy - wind_height, cy + wind_height};
  // Tick 15 still blows, tick 16 does not.
  wind_shown = current_tick <= WIND_TICKS;
  sim::Fighter* other = r->opponent();
  if (wind_shown && other && other->hurtbox && overlaps(wind_box, other->hurtbox->get_aabb())) {
    // An opponent at exactly the robot's x is pushed right.
    const std::int64_t toward = other->chara.get_x() > r->chara.get_x() ? -1 : 1;
    other->apply_force(PULL_FORCE * Fixed::from_int(toward), Fixed::zero());
  }
  return std::nullopt;
}

// A move left before tick 16 would otherwise keep wind_shown set.
void MissileState::_exit() { wind_shown = false; }

}  // namespace characters::robo
