/*
 * Pins down how a grid of Variant cells maps coordinates to ids, lists neighbours, restores its
 * defaults and records which cells were written. The record is the subtle part: it keeps positions
 * in the order of their first write, used() and used_positions() report from it, and get_cell can
 * change it while get_cell_unsafe does not. The Array2DRecordTest fixture gives each record test a
 * new 4 by 4 grid, so no entry carries over from one test to the next.
 */
#include "engine/Array2D.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

TEST(Array2DTest, IndexingAndIteration) {
  Array2D grid(3, 2, 0);
  EXPECT_EQ(grid.length(), 6);
  grid.set_cell(1, 1, "here");
  std::vector<Variant> values(grid.begin(), grid.end());
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[4], Variant("here"));  // index 4: column 1, row 1
  EXPECT_EQ(values[0], Variant(0));
  // Ids run along the rows, id = y * width + x: in a grid 3 wide, (1, 1) is 1 * 3 + 1 = 4 and (2,
  // 1) is 5.
  EXPECT_EQ(grid.id_to_xy(4), (Vector2i{1, 1}));
  EXPECT_EQ(grid.xy_to_id(2, 1), 5);
  EXPECT_EQ(grid.v_to_id({2, 1}), 5);
  for (std::int64_t id = 0; id < grid.length(); ++id) EXPECT_EQ(grid.v_to_id(grid.id_to_xy(id)), id);
  // positions() goes column by column, so its order is not the id order: the second entry (0, 1)
  // has id 3, not 1.
  EXPECT_EQ(grid.positions(), (std::vector<Vector2i>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
}

TEST(Array2DTest, ContainsAndNeighbors) {
  const Array2D grid(3, 2);
  EXPECT_TRUE(grid.contains(0, 0));
  EXPECT_TRUE(grid.contains_v({2, 1}));
  EXPECT_FALSE(grid.contains(3, 0));
  EXPECT_FALSE(grid.contains(0, 2));
  EXPECT_FALSE(grid.contains(-1, 0));
  // Offsets in their fixed order, cardinals first, cells outside the grid left out.
  EXPECT_EQ(grid.neighbors({0, 0}), (std::vector<Vector2i>{{1, 0}, {0, 1}}));
  EXPECT_EQ(grid.neighbors({0, 0}, true), (std::vector<Vector2i>{{1, 0}, {0, 1}, {1, 1}}));
  // Row 2 lies outside a grid of height 2, so (1, 2), (2, 2) and (0, 2) drop out and five of the
  // eight neighbours remain.
  EXPECT_EQ(grid.neighbors({1, 1}, true), (std::vector<Vector2i>{{2, 1}, {0, 1}, {1, 0}, {2, 0}, {0, 0}}));
}

class Array2DRecordTest : public ::testing::Test {
 protected:
  Array2D grid_{4, 4};
};

TEST_F(Array2DRecordTest, RecordKeepsFirstPlaceAndCurrentValue) {
  grid_.set_cell(2, 0, "a");
  grid_.set_cell(0, 3, "b");
  grid_.set_cell(2, 0, "a2");            // keeps its first place, new value
  grid_.set_cell(1, 1, "quiet", false);  // not recorded
  grid_.set_cell_v({3, 3}, Variant());   // an empty value is not recorded
  EXPECT_EQ(grid_.used_positions(), (std::vector<Vector2i>{{2, 0}, {0, 3}}));
  EXPECT_EQ(grid_.used(), (std::vector<Variant>{"a2", "b"}));
  EXPECT_EQ(grid_.get_cell(1, 1), Variant("quiet"));
}

TEST_F(Array2DRecordTest, EmptiedCellLeavesTheRecordOnlyWhenRead) {
  grid_.set_cell(1, 0, 5);
  grid_.set_cell(2, 0, 6);
  grid_.set_cell(1, 0, Variant());  // storing empty removes nothing from the record...
  EXPECT_EQ(grid_.used_positions(), (std::vector<Vector2i>{{2, 0}}));  // ...but used() skips it
  EXPECT_TRUE(grid_.get_cell_unsafe(1, 0).is_nil());                   // does not touch the record
  grid_.set_cell(1, 0, 7);
  EXPECT_EQ(grid_.used_positions(), (std::vector<Vector2i>{{1, 0}, {2, 0}}));  // still first

  grid_.set_cell(1, 0, Variant());
  EXPECT_TRUE(grid_.get_cell(1, 0).is_nil());  // reading the empty cell drops it
  grid_.set_cell(1, 0, 8);
  EXPECT_EQ(grid_.used_positions(), (std::vector<Vector2i>{{2, 0}, {1, 0}}));  // now last
}

TEST(Array2DTest, ClearRestoresDefaultsAndEmptiesRecord) {
  Array2D grid(2, 2, "floor");
  grid.set_cell(0, 0, "wall");
  grid.clear();
  EXPECT_TRUE(grid.used().empty());
  for (const Variant& cell : grid) EXPECT_EQ(cell, Variant("floor"));
}

TEST(Array2DTest, ContainerDefaultIsNotSharedBetweenCells) {
  Array2D grid(2, 1, Array{});
  Variant cell = grid.get_cell(0, 0);
  cell.as_array().push_back(1);  // shares storage with the cell
  EXPECT_EQ(grid.get_cell(0, 0).as_array().size(), 1u);
  // If both cells held the one default Array, the push above would show up here and in
  // default_value() as well.
  EXPECT_TRUE(grid.get_cell(1, 0).as_array().empty());
  EXPECT_TRUE(grid.default_value().as_array().empty());
}

TEST(Array2DTest, OutsideTheGridIsAnErrorWithoutChange) {
  Array2D grid(2, 2, 1);
  LogCapture log;
  grid.set_cell(2, 0, 9);
  grid.set_cell_v({0, -1}, 9);
  EXPECT_TRUE(grid.get_cell(5, 5).is_nil());
  EXPECT_TRUE(grid.get_cell_unsafe(-1, 0).is_nil());
  // Two refused writes and two refused reads, one line each; get_cell_unsafe reports a bad
  // position too.
  EXPECT_EQ(log.lines().size(), 4u);
  EXPECT_TRUE(log.contains("Array2D: set_cell outside the grid at (2, 0)"));
  EXPECT_TRUE(grid.used().empty());
  for (const Variant& cell : grid) EXPECT_EQ(cell, Variant(1));

  // A negative width gives an empty grid, not a length of -6.
  const Array2D empty(-3, 2);
  EXPECT_EQ(empty.length(), 0);
  EXPECT_TRUE(empty.positions().empty());
}

}  // namespace
}  // namespace engine
