#include "sim/match/Game.h"

namespace sim {

namespace {

// The lower bound wins when the window is inverted.
std::int64_t clamp_low_first(std::int64_t value, std::int64_t low, std::int64_t high) {
  if (value <= low) return low;
  if (value >= high) return high;
  return value;
}

struct Edges {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t left = 0;
  std::int64_t right = 0;
  std::int64_t width = 0;
  std::int64_t offset = 0;
  std::int64_t height = 0;
};

// From the snapshot; the box offset is used as stored, whatever the facing.
Edges edges_of(const Fighter& fighter) {
  const engine::Vector2i pos = fighter.get_pos();
  Edges e;
  e.x = pos.x;
  e.y = pos.y;
  if (const CollisionBox* box = fighter.collision_box) {
    e.width = box->width;
    e.offset = box->x;
    e.height = box->height;
  }
  e.right = e.x + e.width + e.offset;
  e.left = e.x - e.width + e.offset;
  return e;
}

bool boxes_overlap(const Fighter& a, const Fighter& b) {
  return a.collision_box && b.collision_box && a.collision_box->overlaps(*b.collision_box);
}

}  // namespace

void Game::resolve_collisions(Fighter& first, Fighter& second, std::int64_t step) {
  first.update_collision_boxes();
  second.update_collision_boxes();
  const Edges a = edges_of(first);
  const Edges b = edges_of(second);
  const std::int64_t span = a.x < b.x ? b.right - a.left : a.right - b.left;
  // As the boxes stand at the start of the call: the moves below shift them at once.
  const bool pushing = first.is_colliding_with_opponent() && second.is_colliding_with_opponent() &&
                       boxes_overlap(first, second);

  if (pushing) {
    // Both tests read the first fighter's facing; reverse_state flips each side's own test.
    const bool first_left = (first.get_facing_int() == 1) != first.reverse_state;
    const bool second_left = (first.get_facing_int() == -1) != second.reverse_state;
    if (first_left && b.left < a.right) {
      const std::int64_t overlap = a.right - b.left;
      first.set_x(a.x - overlap / 2);
      second.set_x(b.x + overlap / 2);
    } else if (second_left && b.right > a.left) {
      const std::int64_t overlap = b.right - a.left;
      first.set_x(a.x + overlap / 2);
      second.set_x(b.x - overlap / 2);
    }
  }

  if (span > max_char_distance) {
    const std::int64_t midpoint = (a.x + b.x) / 2;
    const std::int64_t left = clamp_low_first(midpoint - max_char_distance / 2, -stage_width, stage_width);
    const std::int64_t right = clamp_low_first(midpoint + max_char_distance / 2, -stage_width, stage_width);
    first.set_x(clamp_low_first(a.x, left + a.width + a.offset, right - a.width + a.offset));
    second.set_x(clamp_low_first(b.x, left + b.width + b.offset, right - b.width + b.offset));
    camera_snap_requested = true;
  }

  if (has_ceiling) {
    for (const auto& [fighter, e] : {std::pair<Fighter*, const Edges*>{&first, &a}, {&second, &b}}) {
      if (e->y - 2 * e->height < -ceiling_height) {
        fighter->set_y(-ceiling_height + 2 * e->height);
        fighter->set_vel(fighter->chara.get_vel_x(), Fixed::zero());
      }
    }
  }

  if (step >= RESOLVE_COLLISION_MAX_STEP) return;
  auto again = [&] {
    update_data();
    resolve_collisions(first, second, step + 1);
  };
  // The wall test uses the half width alone and the position from the start of the call.
  for (const auto& [fighter, e] : {std::pair<Fighter*, const Edges*>{&first, &a}, {&second, &b}}) {
    if (fighter->clipping_wall) continue;
    if (e->x - e->width < -stage_width) {
      fighter->set_x(-stage_width + e->width);
      again();
      return;
    }
    if (e->x + e->width > stage_width) {
      fighter->set_x(stage_width - e->width);
      again();
      return;
    }
  }
  if (pushing) again();
}

}  // namespace sim
