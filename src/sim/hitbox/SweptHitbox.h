#pragma once
// A hitbox that covers the whole path of its rectangle over one tick, so that a fast attack cannot pass
// through a target between two ticks. Moves and fast projectiles set the path every tick: the box
// starts at its usual place S (offset mirrored by facing, plus the owner's position) and moves by
// D = (to_x mirrored by facing, to_y) over the tick.
//
// Geometry, in whole numbers only (the same on every peer):
// - The swept box overlaps a box B when, at some moment t in [0, 1] of its motion, the box at S + t D
//   overlaps B by the rule of every plain box: their interiors intersect (boxes that only touch do not
//   overlap, and a box without area overlaps nothing). So a motion of (0, 0) is exactly a plain box,
//   and a sweep through a thin target that a box at either end point misses still finds it.
// - The test is exact: the moments at which the moving centre is strictly inside B grown by this
//   box's half extents form one open interval per axis; their entry and exit times are compared as
//   fractions of whole numbers, never rounded.
// - Against another swept box O, O is held still at its start and this box moves by the difference
//   of the two motions; the answer and the contact time are the same whichever box is asked.
// - The contact time is the first moment the boxes touch (0 when they overlap at the start); the
//   contact point is the centre of the two boxes' intersection at that moment (Hitbox's rule).
// - Coordinates beyond +-2^40 pixels are clamped, so the products of the comparison stay in range.

#include <cstdint>
#include <optional>

#include "engine/Array2D.h"
#include "sim/hitbox/Hitbox.h"

namespace sim {

class SweptHitbox : public Hitbox {
  STILLFRAME_NODE(SweptHitbox)

  // A moment of the motion as the fraction num / den, 0 <= num <= den, den > 0.
  struct SweepTime {
    std::int64_t num = 0;
    std::int64_t den = 1;
    Fixed to_fixed() const { return Fixed::from_int(num) / Fixed::from_int(den); }
    bool operator==(const SweepTime&) const = default;
  };

  SweptHitbox() = default;
  explicit SweptHitbox(std::string name) : Hitbox(std::move(name)) {}

  // The motion over the tick, x before mirroring.
  std::int64_t to_x = 0;
  std::int64_t to_y = 0;

  std::int64_t to_x_facing() const { return facing == "Left" ? -to_x : to_x; }
  engine::Vector2i get_motion() const { return {to_x_facing(), to_y}; }

  bool has_rect() const override { return false; }
  bool overlaps(const CollisionBox& other) const override;
  // The first moment this box touches other while both move; nothing when they never overlap.
  std::optional<SweepTime> contact_time(const CollisionBox& other) const;
  // The centre of the two boxes' intersection at the contact time; the start centre without one.
  FixedVec2 contact_point(const CollisionBox& other) const override;

  // The sweep of a box with half extents w, h whose centre moves from start by motion, against the
  // target rectangle: the first moment of overlap, or nothing.
  static std::optional<SweepTime> sweep_test(engine::Vector2i start, engine::Vector2i motion, std::int64_t w,
                                             std::int64_t h, const BoxAabb& target);

  void copy_to(Hitbox& twin) const override;
  using Hitbox::copy_to;
  // The outline of the swept area: the convex hull of the box at its start and at its end.
  std::optional<BoxShape> box_draw() const override;
};

}  // namespace sim
