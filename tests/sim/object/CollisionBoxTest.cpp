// The box overlap rule every hit, hurt and push test relies on.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "sim/object/CollisionBox.h"

namespace sim {
namespace {

// The position is the owner's, and ox shifts the centre from it, mirrored when facing Left. Width
// and height are half extents: a width of 10 at x = 0 spans -10 to 10.
CollisionBox box(std::int64_t px, std::int64_t py, std::int64_t w, std::int64_t h, std::int64_t ox = 0,
                 const char* facing = "Right") {
  CollisionBox b;
  b.width = w;
  b.height = h;
  b.x = ox;
  b.set_facing_name(facing);
  b.update_position(px, py);
  return b;
}

// Boxes of half width 10 overlap at a distance of 19 but not at 20, where they only share an edge.
// A box with zero width or height has no area and overlaps nothing, even at the other's centre.
TEST(CollisionBoxTest, OverlapNeedsAreaOnBothAxes) {
  struct Case {
    const char* what;
    CollisionBox a;
    CollisionBox b;
    bool overlap;
  };
  const Case cases[] = {
      {"inside", box(0, 0, 10, 10), box(2, 3, 2, 2), true},
      {"crossing", box(0, 0, 10, 10), box(15, 0, 10, 10), true},
      {"touching on x", box(0, 0, 10, 10), box(20, 0, 10, 10), false},
      {"touching on y", box(0, 0, 10, 10), box(0, -20, 10, 10), false},
      {"one unit in", box(0, 0, 10, 10), box(19, 0, 10, 10), true},
      {"apart", box(0, 0, 10, 10), box(50, 0, 10, 10), false},
      {"zero box inside", box(0, 0, 10, 10), box(0, 0, 0, 0), false},
      {"zero width", box(0, 0, 10, 10), box(0, 0, 0, 5), false},
      {"mirrored offset reaches", box(0, 0, 5, 5, 20, "Left"), box(-20, 0, 2, 2), true},
      {"unmirrored offset misses", box(0, 0, 5, 5, 20, "Right"), box(-20, 0, 2, 2), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.overlaps(c.b), c.overlap) << c.what;
    // The rule must not depend on which box asks, so each case is also tried the other way round.
    EXPECT_EQ(c.b.overlaps(c.a), c.overlap) << c.what << " (reversed)";
  }
}

TEST(CollisionBoxTest, CentreAndBoundsFollowFacing) {
  const CollisionBox b = box(100, -40, 6, 8, 10, "Left");
  EXPECT_EQ(b.x_facing(), -10);
  // The offset of 10 is mirrored: 100 - 10 = 90. The bounds are then 90 plus or minus 6 and -40
  // plus or minus 8.
  EXPECT_EQ(b.get_center(), (engine::Vector2i{90, -40}));
  EXPECT_EQ(b.get_aabb(), (BoxAabb{84, 96, -48, -32}));
  // The other box spans 92 to 100 on x, so the shared part is 92 to 96 and its middle is 94.
  const engine::Vector2 mid = b.get_overlap_center_float(box(96, -40, 4, 4));
  EXPECT_EQ(mid.x, 94.0);
  EXPECT_EQ(mid.y, -40.0);
}

// The debug display's shape of a plain box: its rectangle relative to the owner, mirrored by facing.
TEST(CollisionBoxTest, DrawsItsRectangleAsData) {
  const std::optional<BoxShape> shape = box(100, -40, 6, 8, 10, "Left").box_draw();
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->kind, BoxShape::Kind::CollisionBox);
  // Relative to the owner the centre is (-10, 0), so x runs from -16 to -4 and y from -8 to 8. The
  // corners go round in order, starting at the smallest x and y.
  EXPECT_EQ(shape->points, (std::vector<engine::Vector2>{{-16, -8}, {-4, -8}, {-4, 8}, {-16, 8}}));
  EXPECT_EQ(shape->fill.a, BoxShape::FILL_ALPHA);
  EXPECT_EQ(shape->outline.a, BoxShape::OUTLINE_ALPHA);
}

}  // namespace
}  // namespace sim
