/*
 * Turns a box's offset, half extents and owner position into integer edges, then tests or measures
 * two boxes by them. Nothing here refreshes position or facing, so both must be set on each box
 * before a test. The overlap test stays in integers; doubles appear only in the points and
 * rectangles handed out.
 */
#include "sim/object/CollisionBox.h"

#include <algorithm>

namespace sim {

engine::Vector2 CollisionBox::get_center_float() const {
  const engine::Vector2i c = get_center();
  return {static_cast<double>(c.x), static_cast<double>(c.y)};
}

BoxAabb CollisionBox::get_aabb() const {
  const engine::Vector2i c = get_center();
  // Width and height are half extents: a centre at 100 with width 10 spans 90 to 110.
  return {c.x - width, c.x + width, c.y - height, c.y + height};
}

bool CollisionBox::overlaps(const CollisionBox& other) const {
  if (!has_rect() || !other.has_rect()) return false;
  const BoxAabb a = get_aabb();
  const BoxAabb b = other.get_aabb();
  // Half-open spans: touching edges and boxes without area never overlap.
  return std::max(a.x1, b.x1) < std::min(a.x2, b.x2) && std::max(a.y1, b.y1) < std::min(a.y2, b.y2);
}

engine::Vector2 CollisionBox::get_overlap_center_float(const CollisionBox& other) const {
  const BoxAabb a = get_aabb();
  const BoxAabb b = other.get_aabb();
  const double x1 = static_cast<double>(std::max(a.x1, b.x1));
  const double x2 = static_cast<double>(std::min(a.x2, b.x2));
  const double y1 = static_cast<double>(std::max(a.y1, b.y1));
  const double y2 = static_cast<double>(std::min(a.y2, b.y2));
  // Unlike overlaps(), <= also accepts boxes that merely touch: spans 0 to 10 and 10 to 30 give
  // 10, the shared edge.
  if (x1 <= x2 && y1 <= y2) return {(x1 + x2) / 2.0, (y1 + y2) / 2.0};
  const engine::Vector2 p = get_center_float();
  const engine::Vector2 q = other.get_center_float();
  return {(p.x + q.x) / 2.0, (p.y + q.y) / 2.0};
}

engine::Rect2 CollisionBox::get_rect_float() const {
  return {{static_cast<double>(x_facing() - width), static_cast<double>(y - height)},
          {static_cast<double>(width * 2), static_cast<double>(height * 2)}};
}

std::optional<BoxShape> CollisionBox::box_draw() const {
  return BoxShape::make(BoxShape::Kind::CollisionBox, {0.0, 0.0, 1.0, 1.0},
                        BoxShape::rect_points(get_rect_float()));
}

}  // namespace sim
