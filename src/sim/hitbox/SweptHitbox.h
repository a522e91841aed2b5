#pragma once
// A hitbox that covers the whole path of its rectangle over one tick, so that a fast attack cannot pass
// through a target between two ticks. Moves and fast projectiles set the path every tick: the box
// starts at its usual place S (offset mirrored by facing, plus the owner's position) and moves by
// D = (to_x mirrored by facing, to_y) over the tick.
//
// Geometry, in whole numbers only (the same on every peer). The sweep test of a start centre S, a
// motion D and a target rectangle, with this box's half extents w, h:
// - a start centre strictly inside the target meets it at 0, whatever the motion;
// - at rest (D = 0) it is the closed rectangle test: touching edges count;
// - a level (or upright) motion meets the target only when S lies strictly inside the target's band
//   grown by h (or w): a box grazing the top or bottom edge misses;
// - otherwise the slab test: entry is the later of the two axes' entries, exit the earlier of their
//   exits; it misses when one axis is left before the other is entered (leaving exactly as the other is
//   entered, at a corner, still meets), when entry is at 1 or later, or exit at 0 or earlier.
// The moments are exact fractions of whole numbers, never rounded, so a motion that stops exactly at
// the target's near side gives 1 and misses whatever its length. Boxes that already overlap at the
// start meet at 0.
// - Against another swept box O, O is held still at its start and this box moves by the difference
//   of the two motions; the answer and the contact time are the same whichever box is asked.
// - A target of no size (width and height both 0) is never met; nor, between two swept boxes, is a
//   mover of no size, so that either may be asked.
// - The contact point is the centre of the two boxes' intersection at the contact time (Hitbox's rule).
// - Coordinates beyond +-2^40 pixels are clamped, so the products of the comparison stay in range.

#include <cstdint>
#include <optional>

#include "engine/Array2D.h"
#include "sim/hitbox/Hitbox.h"

namespace sim {

class SweptHitbox : public Hitbox {
  STILLFRAME_NODE(SweptHitbox)
  STILLFRAME_NODE_KIND(Hitbox, NodeKind::SweptHitbox)

  // A moment of the motion as the fraction num / den, 0 <= num < den.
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

  std::int64_t to_x_facing() const { return facing < 0 ? -to_x : to_x; }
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

  // The outline of the swept area: the convex hull of the box at its start and at its end.
  std::optional<BoxShape> box_draw() const override;
};

}  // namespace sim
