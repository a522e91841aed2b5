// The motion layer, the snapshot, facing, queries and the fixed-point helpers of an object.

#include <gtest/gtest.h>

#include <string>

#include "sim/SimTestSupport.h"

namespace sim {
namespace {

using test::SimWorld;

// Takes decimal text so that no binary floating-point literal enters the tests; most results are
// compared as text for the same reason.
Fixed F(const char* text) { return Fixed::from_text(text); }

// The world must be declared before obj: members are initialised in declaration order, and obj
// refers to a fighter added to that world.
class BaseObjMotionTest : public ::testing::Test {
 protected:
  BaseObjMotionTest() : obj(world.add_fighter(1)) {}
  SimWorld world;
  BaseObj& obj;
};

// An object has two views of its motion: the live body, which set_vel writes, and a snapshot,
// which get_vel reads and update_data renews. get_data() shows the live 3.25 at once, while
// obj_data() still holds 1.5 from the last refresh.
TEST_F(BaseObjMotionTest, VelocityShowsInTheSnapshotOnlyAfterTheRefresh) {
  obj.set_vel(F("1.5"), F("-2"));
  obj.update_data();
  obj.set_vel(F("3.25"), F("0.5"));
  EXPECT_EQ(obj.get_vel().x.to_string(), "1.5");
  EXPECT_EQ(obj.get_vel().y.to_string(), "-2");
  const engine::Dictionary live = obj.get_data().get("object_data").as_dictionary();
  EXPECT_EQ(live.get("vel_x"), engine::Variant("3.25"));
  EXPECT_EQ(live.get("vel_y"), engine::Variant("0.5"));
  EXPECT_EQ(obj.obj_data().get("vel_x"), engine::Variant("1.5"));

  obj.update_data();
  EXPECT_EQ(obj.get_vel().x.to_string(), "3.25");
  const engine::Dictionary state_data = obj.data().as_dictionary().get("state_data").as_dictionary();
  EXPECT_EQ(state_data.get("state"), engine::Variant("Wait"));
}

// The two set_pos overloads differ in timing. Whole numbers move the boxes immediately; Fixed
// values leave them at 40 until update_data. The refresh then drops the fraction, so 70.5 gives 70
// in both the box and get_pos().
TEST_F(BaseObjMotionTest, WholeNumberPlacementMovesTheBoxesAtOnceAndDecimalPlacementAtTheRefresh) {
  obj.set_pos(40, -20);
  EXPECT_EQ(obj.hurtbox->pos_x, 40);
  EXPECT_EQ(obj.collision_box->pos_y, -20);
  EXPECT_EQ(obj.get_pos().x, -100);  // the snapshot waits for the refresh

  obj.set_pos(F("70.5"), F("-10"));
  EXPECT_EQ(obj.hurtbox->pos_x, 40);
  obj.update_data();
  EXPECT_EQ(obj.hurtbox->pos_x, 70);
  EXPECT_EQ(obj.hurtbox->pos_y, -10);
  EXPECT_EQ(obj.get_pos(), (engine::Vector2i{70, -10}));
}

TEST_F(BaseObjMotionTest, FacingCountsAnythingButMinusOneAsRight) {
  struct Case {
    std::int64_t given;
    const char* facing;
    std::int64_t number;
  };
  for (const Case& c : {Case{0, "Right", 1}, Case{-1, "Left", -1}, Case{1, "Right", 1}, Case{-2, "Right", 1},
                        Case{7, "Right", 1}}) {
    // Starts from left each time, so that a "Right" result proves the call wrote it and is not
    // left over from the previous case.
    obj.set_facing(-1);
    obj.set_facing(c.given);
    EXPECT_EQ(obj.get_facing(), c.facing) << c.given;
    EXPECT_EQ(obj.get_facing_int(), c.number) << c.given;
    // An initialised object refreshes: the boxes mirror at once.
    EXPECT_EQ(obj.hurtbox->facing, c.number) << c.given;
  }
  obj.set_facing(1);
  obj.turn_around();
  EXPECT_EQ(obj.get_facing(), "Left");
}

// The limit is tested against the snapshot, not the live body. First the snapshot's 3 is within 4,
// so the live 5 stays. Then the snapshot's -6.5 exceeds 4 in size and x becomes -4, keeping its
// sign, even though the live x is 0.
TEST_F(BaseObjMotionTest, LimitXSpeedRewritesFromTheSnapshotOnlyAboveTheLimit) {
  obj.set_vel(F("3"), F("-4"));
  obj.update_data();
  obj.set_vel(F("5"), F("9"));  // live body differs from the snapshot
  obj.limit_x_speed(F("4"));
  EXPECT_EQ(obj.chara.get_vel_x().to_string(), "5");  // within the limit: nothing written
  EXPECT_EQ(obj.chara.get_vel_y().to_string(), "9");

  obj.set_vel(F("-6.5"), F("-4"));
  obj.update_data();
  obj.set_vel(F("0"), F("2"));
  obj.limit_x_speed(F("4"));
  EXPECT_EQ(obj.chara.get_vel_x().to_string(), "-4");
  EXPECT_EQ(obj.chara.get_vel_y().to_string(), "-4");  // y from the snapshot, not the live 2
}

// The velocity (6, 8) has length 10, so a limit of 5 halves both parts to (3, 4). (1, 1) is about
// 1.41 long and stays as it is.
TEST_F(BaseObjMotionTest, LimitSpeedKeepsTheDirection) {
  obj.set_vel(F("6"), F("8"));
  obj.update_data();
  obj.limit_speed(F("5"));
  EXPECT_EQ(obj.chara.get_vel_x().to_string(), "3");
  EXPECT_EQ(obj.chara.get_vel_y().to_string(), "4");
  obj.set_vel(F("1"), F("1"));
  obj.update_data();
  obj.limit_speed(F("5"));
  EXPECT_EQ(obj.chara.get_vel_x().to_string(), "1");
}

// Both gravity calls must leave the velocity alone while the flag is off. Once it is on, a single
// apply_grav from rest gives 0.8, positive because y grows downward.
TEST_F(BaseObjMotionTest, GravityActsOnlyWhileEnabled) {
  obj.set_pos(0, -50);
  obj.gravity_enabled = false;
  obj.apply_grav();
  obj.apply_grav_custom(F("2"), F("10"));
  EXPECT_TRUE(obj.chara.get_vel_y().is_zero());
  obj.gravity_enabled = true;
  obj.apply_grav();
  EXPECT_EQ(obj.chara.get_vel_y().to_string(), "0.8");
}

// With different x the sign of the offset decides and facing is ignored: 5 gives 1 even when
// facing left. At the same x there is no sign to use, so facing stands in.
TEST_F(BaseObjMotionTest, ObjectDirectionAtTheSameXIsOurFacing) {
  BaseObj& other = world.add_fighter(2);
  struct Case {
    std::int64_t other_x;
    std::int64_t facing;
    std::int64_t dir;
  };
  for (const Case& c : {Case{0, -1, -1}, Case{0, 1, 1}, Case{5, -1, 1}, Case{-5, 1, -1}}) {
    obj.set_pos(0, 0);
    obj.set_facing(c.facing);
    other.set_pos(c.other_x, -30);
    // Both objects need the refresh, as whole-number placement alone does not renew the snapshot
    // positions.
    obj.update_data();
    other.update_data();
    EXPECT_EQ(obj.get_object_dir(other), c.dir) << c.other_x << " " << c.facing;
  }
  // An offset of (30, -40) from the origin makes a 3-4-5 triangle: the distance is 50 and the
  // direction's x is 30 / 50 = 0.6.
  other.set_pos(30, -40);
  other.update_data();
  EXPECT_EQ(obj.obj_distance(other).to_string(), "50");
  EXPECT_EQ(obj.get_object_dir_vec(other).x.to_string(), "0.6");
  EXPECT_EQ(obj.obj_local_pos(other), (engine::Vector2i{30, -40}));
}

// The box's centre is 10 + 3 = 13 and -50 - 2 = -52, with 10 on each side, giving 3..23 and
// -62..-42. Mirroring for the left facing would have given -3..17 in x.
TEST_F(BaseObjMotionTest, CollisionBoxQueryIsNotMirroredByFacing) {
  obj.collision_box->x = 3;
  obj.collision_box->y = -2;
  obj.set_pos(10, -50);
  obj.set_facing(-1);
  obj.update_data();
  EXPECT_EQ(obj.get_collision_box(), (BoxAabb{3, 23, -62, -42}));
  // The hurtbox's relative offset is.
  obj.hurtbox->x = 4;
  // Facing left turns the x offset 4 into -4; the y offset is not affected by facing.
  EXPECT_EQ(obj.hurtbox_pos_relative(), (engine::Vector2i{-4, -16}));
}

// By default a panel value of 100 becomes 1. With a factor of 8 and a last argument of 1, -50
// becomes -400 and 25 becomes 200.
TEST(FixedHelpersTest, XyToDirScalesAPanelDirection) {
  const FixedVec2 down = BaseObj::xy_to_dir(0, 100);
  EXPECT_EQ(down.x.to_string(), "0");
  EXPECT_EQ(down.y.to_string(), "1");
  const FixedVec2 scaled = BaseObj::xy_to_dir(F("-50"), F("25"), F("8"), F("1"));
  EXPECT_EQ(scaled.x.to_string(), "-400");
  EXPECT_EQ(scaled.y.to_string(), "200");
}

// The dot product takes x and y of the first vector, then of the second: 1.5 * 4 + 2 * -0.5 = 5.
// The inverse lerp gives (12.5 - 10) / (20 - 10) = 0.25.
TEST(FixedHelpersTest, DotLerpMapAndDegrees) {
  EXPECT_EQ(BaseObj::fixed_dot(F("1.5"), F("2"), F("4"), F("-0.5")).to_string(), "5");
  EXPECT_EQ(BaseObj::fixed_inverse_lerp(F("10"), F("20"), F("12.5")).to_string(), "0.25");
  // An empty input range divides by zero, which gives zero.
  EXPECT_EQ(BaseObj::fixed_inverse_lerp(F("3"), F("3"), F("4")).to_string(), "0");
  // 2.5 is a quarter of the way through 0..10, and a quarter of the way through 100..200 is 125.
  EXPECT_EQ(BaseObj::fixed_map(F("0"), F("10"), F("100"), F("200"), F("2.5")).to_string(), "125");
  // The factor keeps nine digits (0.017453293), as every decimal value does.
  EXPECT_EQ(BaseObj::fixed_deg_to_rad(std::int64_t{180}).to_string(), "3.14159274");
  // The whole-number and Fixed overloads must agree exactly, not just closely.
  EXPECT_EQ(BaseObj::fixed_deg_to_rad(F("90")), BaseObj::fixed_deg_to_rad(std::int64_t{90}));
}

}  // namespace
}  // namespace sim
