/*
 * Puts two fighters at chosen positions, calls the match's collision resolution directly and reads
 * where their bodies end up. The cases cover the push between overlapping bodies, the largest
 * distance allowed between fighters, the ceiling and the side walls. Positions are read from the
 * body rather than the snapshot, because the resolution may return with the snapshot out of date.
 * The last test goes through a whole tick instead.
 */
#include <string>

#include <gtest/gtest.h>

#include "sim/match/GameFixture.h"

namespace sim {
namespace {

// The test fighter's body box has half width 20, half height 20 and no horizontal offset.
class GamePushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.start_ok();
    first_ = world.game->p1();
    second_ = world.game->p2();
  }

  // The update comes last, so the snapshots are taken from the new position.
  void place(Fighter& fighter, std::int64_t x, std::int64_t y, std::int64_t facing) {
    fighter.set_pos(x, y);
    fighter.set_facing(facing);
    fighter.update_data();
  }
  // The body, which holds the moves of a call that ended without refreshing the snapshots.
  static std::int64_t body_x(const Fighter& fighter) { return fighter.chara.get_x(); }

  test::GameWorld world;
  // Not owned: both point into the match held by world.
  Fighter* first_ = nullptr;
  Fighter* second_ = nullptr;
};

// Two half widths make 40 and the centres are 30 apart, so the overlap is 10 and each fighter
// moves 5: 0 to -5 and 30 to 35.
TEST_F(GamePushTest, OverlappingFightersArePushedApartByHalfTheOverlapEach) {
  place(*first_, 0, 0, 1);
  place(*second_, 30, 0, -1);
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(body_x(*first_), -5);
  EXPECT_EQ(body_x(*second_), 35);
}

TEST_F(GamePushTest, TheSecondFighterOnTheLeftIsPushedTheOtherWay) {
  place(*first_, 30, 0, -1);
  place(*second_, 0, 0, 1);
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(body_x(*first_), 35);
  EXPECT_EQ(body_x(*second_), -5);
}

// The same overlap of 10 as above, but the flag on the first fighter alone stops the push for
// both.
TEST_F(GamePushTest, AReversedFirstFighterIsPushedByNeitherRule) {
  place(*first_, 0, 0, 1);
  place(*second_, 30, 0, -1);
  first_->reverse_state = true;
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(body_x(*first_), 0);
  EXPECT_EQ(body_x(*second_), 30);
}

// At 39 apart the overlap is 40 - 39 = 1, and half of that is less than a whole unit.
TEST_F(GamePushTest, AnOverlapOfOneMovesNobody) {
  place(*first_, 0, 0, 1);
  place(*second_, 39, 0, -1);
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(body_x(*first_), 0);
  EXPECT_EQ(body_x(*second_), 39);
}

TEST_F(GamePushTest, FightersThatDoNotCollideAreNotPushed) {
  place(*first_, 0, 0, 1);
  place(*second_, 30, 0, -1);
  second_->colliding_with_opponent = false;
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(body_x(*first_), 0);
  EXPECT_EQ(body_x(*second_), 30);
}

// They stand 1000 apart with the midpoint at -200, and end 280 to either side of it: -480 and 80.
TEST_F(GamePushTest, FightersTooFarApartAreDrawnIntoTheWindowAroundTheirMidpoint) {
  place(*first_, -700, 0, 1);
  place(*second_, 300, 0, -1);
  // Cleared first, so the true below must come from this call.
  world.game->camera_snap_requested = false;
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(body_x(*first_), -480);
  EXPECT_EQ(body_x(*second_), 80);
  EXPECT_TRUE(world.game->camera_snap_requested);
}

// Up is negative and the ceiling is at -360. One unit beyond it the fighter is set back and loses
// its vertical speed but keeps the horizontal 3; exactly at -360 it counts as under the ceiling
// and keeps rising.
TEST_F(GamePushTest, AFighterThroughTheCeilingIsSetUnderItAndStopsRising) {
  place(*first_, 0, -361, 1);
  place(*second_, 200, -360, -1);
  first_->set_vel(Fixed::from_int(3), Fixed::from_int(-9));
  second_->set_vel(Fixed::from_int(3), Fixed::from_int(-9));
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(first_->chara.get_y(), -360);
  EXPECT_EQ(first_->chara.get_vel_y(), Fixed::zero());
  EXPECT_EQ(first_->chara.get_vel_x(), Fixed::from_int(3));
  EXPECT_EQ(second_->chara.get_y(), -360);
  EXPECT_EQ(second_->chara.get_vel_y(), Fixed::from_int(-9));
}

TEST_F(GamePushTest, NoCeilingHoldsNobody) {
  world.game->has_ceiling = false;
  place(*first_, 0, -500, 1);
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(first_->chara.get_y(), -500);
}

// The stage half width of 1100 less the body's 20 puts the limit at 1080, so 1085 is pulled back
// by 5.
TEST_F(GamePushTest, AFighterPastAWallIsSetOnItAndTheResolutionRunsAgain) {
  place(*first_, 900, 0, 1);
  place(*second_, 1085, 0, -1);
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(body_x(*second_), 1080);
  // Only a call that starts another refreshes the snapshots.
  EXPECT_EQ(second_->get_pos().x, 1080);

  // The left wall mirrors this, with -1090 going to -1080.
  place(*first_, -1090, 0, 1);
  place(*second_, -900, 0, -1);
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(first_->get_pos().x, -1080);
}

TEST_F(GamePushTest, AFighterClippingTheWallStaysPastIt) {
  place(*first_, 900, 0, 1);
  place(*second_, 1085, 0, -1);
  second_->clipping_wall = true;
  world.game->resolve_collisions(*first_, *second_);
  EXPECT_EQ(body_x(*second_), 1085);
}

// The bodies start with an overlap of 30. The bound is 39 rather than 40 because an overlap of one
// is left alone, and the signed difference also shows that the fighters have not swapped sides.
TEST_F(GamePushTest, ATickLeavesNoFightersOverlapping) {
  place(*first_, 0, 0, 1);
  place(*second_, 10, 0, -1);
  world.tick();
  EXPECT_GE(body_x(*second_) - body_x(*first_), 39);
}

}  // namespace
}  // namespace sim
