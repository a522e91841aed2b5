#pragma once
// The axis-aligned box of every hit, hurt and push test: an offset from its owner's position, half
// extents, and the owner's position and facing as of the last update_position. Hitboxes, hurtbox
// states and limb hurtboxes extend it; every object's plain hurtbox and collision box is one.
//
// Overlap rule, fixed once for every peer: a box covers the half-open spans [x1, x2) and [y1, y2), and
// two boxes overlap only when both spans intersect with room to spare (max of the starts below the min
// of the ends). Boxes that merely touch at an edge do not overlap, and a box without area (a zero
// width or height, as a spent projectile's hurtbox) overlaps nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Array2D.h"
#include "engine/Node.h"
#include "engine/Utils.h"
#include "engine/Variant.h"
#include "sim/object/BoxShape.h"
#include "sim/object/NodeKind.h"

namespace sim {

struct BoxAabb {
  std::int64_t x1 = 0;
  std::int64_t x2 = 0;
  std::int64_t y1 = 0;
  std::int64_t y2 = 0;
  bool operator==(const BoxAabb&) const = default;
};

class CollisionBox : public engine::Node {
  STILLFRAME_NODE(CollisionBox)
  STILLFRAME_NODE_KIND(engine::Node, NodeKind::CollisionBox)

  CollisionBox() = default;
  explicit CollisionBox(std::string name) : Node(std::move(name)) {}

  // Centre offset from the owner (x before mirroring) and half extents.
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  // 1 (right) or -1 (left), set by the owner before each test. The text ("Left", "Right") is only
  // for the outside: the "facing" property and messages.
  std::int64_t facing = 1;
  std::int64_t pos_x = 0;
  std::int64_t pos_y = 0;
  bool can_draw = true;
  bool editor_selected = false;

  void update_position(std::int64_t px, std::int64_t py) {
    pos_x = px;
    pos_y = py;
  }
  std::int64_t x_facing() const { return facing < 0 ? -x : x; }
  const char* facing_name() const { return facing < 0 ? "Left" : "Right"; }
  // "Left" faces left; any other text right, as before the owner's first update.
  void set_facing_name(std::string_view name) { facing = name == "Left" ? -1 : 1; }
  engine::Vector2i get_center() const { return {pos_x + x_facing(), pos_y + y}; }
  engine::Vector2 get_center_float() const;
  BoxAabb get_aabb() const;
  // A swept box has no rectangle; tests against it answer no overlap.
  virtual bool has_rect() const { return true; }
  virtual bool overlaps(const CollisionBox& other) const;
  // The centre of the intersection (where a clash shows); the midpoint of the two centres when the
  // boxes do not overlap.
  engine::Vector2 get_overlap_center_float(const CollisionBox& other) const;
  // The box relative to its owner, in the owner's drawing space.
  engine::Rect2 get_rect_float() const;
  // Where this box's spark on the hurtbox shows: the centre of their overlap.
  engine::Vector2 get_hit_particle_location(const CollisionBox& hurtbox) const {
    return get_overlap_center_float(hurtbox);
  }
  engine::Vector2i get_absolute_position() const { return get_center(); }
  // The debug display draws the box while can_draw_box() holds, as box_draw() describes it: here its
  // rectangle in blue; hitboxes draw their own way.
  virtual bool can_draw_box() const { return can_draw; }
  virtual std::optional<BoxShape> box_draw() const;
};

}  // namespace sim
