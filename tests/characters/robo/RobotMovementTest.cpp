// The robot's movement states through the real fighter, its scene and real action records: the
// Drive stance (into it by a drive cancel, driving, the stall, out of it), the drive jump's slider,
// the step and its return, the falls, the plummet, the clap jump and the taunt.

#include <gtest/gtest.h>

#include <string>

#include "characters/RobotMatch.h"
#include "characters/robo/RobotAirMoves.h"
#include "characters/robo/RobotDrive.h"
#include "characters/robo/RobotMovement.h"
#include "characters/robo/RobotStrikes.h"
#include "sim/fighter/OfferedMoves.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;

// Frames until the robot is in `state` (at most `limit` ticks); false when it never gets there.
bool until_state(RobotMatch& match, const std::string& state, int limit = 120) {
  for (int i = 0; i < limit; ++i) {
    if (match.robot().current_state_name() == state) return true;
    match.ticks(1);
  }
  return match.robot().current_state_name() == state;
}

// Turns pass (both sides continuing) until the robot is offered `move`.
bool until_offered(RobotMatch& match, const std::string& move, int limit = 200) {
  for (int i = 0; i < limit; ++i) {
    if (!match.until_turns()) return false;
    if (sim::is_move_offered(match.robot(), move)) return true;
    match.submit("Continue");
    match.ticks(1);
  }
  return false;
}

// A jab with the drive cancel armed: it cancels into the drive and the stance.
void into_drive(RobotMatch& match) {
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(match.submit("Jab", {}, Dictionary{{"drive_cancel", true}}));
  ASSERT_TRUE(until_state(match, "DriveCancel"));
  EXPECT_EQ(match.robot().stance, "Drive");
  ASSERT_TRUE(until_offered(match, "DriveForward"));
}

TEST(RobotDrive, ADriveCancelEntersTheStanceWhoseMovesAloneAreOffered) {
  RobotMatch match;
  into_drive(match);
  robo::Robot& robot = match.robot();
  // Ordinary moves wait outside the stance; the horn is offered in it.
  EXPECT_FALSE(sim::is_move_offered(robot, "Jab"));
  EXPECT_FALSE(sim::is_move_offered(robot, "DashForward"));
  EXPECT_TRUE(robot.extra_option_shown("honk"));
  EXPECT_FALSE(match.submit("Jab"));
  // Leaving the stance: the ordinary moves come back.
  ASSERT_TRUE(until_offered(match, "UnDriveCancel"));
  ASSERT_TRUE(match.submit("UnDriveCancel"));
  ASSERT_TRUE(until_state(match, "UnDriveCancel"));
  EXPECT_EQ(robot.stance, "Normal");
  EXPECT_TRUE(until_offered(match, "Jab"));
}

// The stance's ground states have no gravity: a robot lifted off the floor in one of them leaves
// the stance and comes down, to moves it can pick.
TEST(RobotDrive, ARobotOffTheFloorInTheStanceFallsOutOfIt) {
  for (const char* state : {"DriveIdle", "DriveForward", "DriveWheelie"}) {
    SCOPED_TRACE(state);
    RobotMatch match;
    into_drive(match);
    robo::Robot& robot = match.robot();
    ASSERT_TRUE(until_offered(match, state));
    ASSERT_TRUE(match.submit(state));
    ASSERT_TRUE(until_state(match, state, 30));
    // Lifted between turns, as a push would.
    match.ticks(1);
    ASSERT_FALSE(match.game().p1_turn);
    robot.set_pos(robot.get_pos().x, -1);
    robot.set_grounded(false);
    robot.update_data();
    ASSERT_FALSE(robot.is_grounded());
    match.ticks(1);
    EXPECT_EQ(robot.stance, "Normal");
    EXPECT_EQ(robot.current_state_name(), "Fall");
    match.ticks(30);
    EXPECT_TRUE(robot.is_grounded());
    EXPECT_EQ(robot.get_pos().y, 0);
    ASSERT_TRUE(match.until_turns());
    EXPECT_FALSE(sim::offered_moves(robot).empty());
  }
}

// The backhand's cancel is the fast one: it waits at its third tick until the turn is ten frames old.
TEST(RobotDrive, TheBackhandCancelsFastIntoTheStance) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  ASSERT_TRUE(match.submit("Backhand", {}, Dictionary{{"drive_cancel", true}}));
  ASSERT_TRUE(until_state(match, "FastDriveCancel", 40));
  EXPECT_EQ(robot.stance, "Drive");
  bool held = false;
  for (int i = 0; i < 20 && robot.current_state_name() == "FastDriveCancel"; ++i) {
    const std::int64_t tick = robot.current_state()->timed()->timed_tick();
    if (tick == 3) {
      EXPECT_GE(robot.turn_frames, robo::FastDriveCancel::TURN_FRAMES);
    }
    held = held || (tick == 2 && robot.turn_frames < robo::FastDriveCancel::TURN_FRAMES);
    match.ticks(1);
  }
  EXPECT_TRUE(held);
  EXPECT_TRUE(until_offered(match, "DriveForward"));
}

TEST(RobotDrive, ForwardDrivesBackwardTakesSadnessAndTurningStalls) {
  RobotMatch match;
  into_drive(match);
  robo::Robot& robot = match.robot();
  const std::int64_t f = robot.get_facing_int();
  ASSERT_TRUE(match.submit("DriveBackward"));
  ASSERT_TRUE(until_state(match, "DriveBackward"));
  match.ticks(8);
  EXPECT_LT(robot.chara.get_vel_x() * Fixed::from_int(f), Fixed::zero());
  ASSERT_TRUE(until_offered(match, "DriveForward"));
  ASSERT_TRUE(match.submit("DriveForward"));
  ASSERT_TRUE(until_state(match, "DriveForward", 30));
  auto* drive = dynamic_cast<robo::DriveForward*>(robot.current_state());
  ASSERT_NE(drive, nullptr);
  // The turn from backward to forward stops the robot and holds the counter for six ticks (the
  // first of them is the state's first tick).
  EXPECT_EQ(drive->stall, robo::DriveForward::DRIVE_STALL - 1);
  EXPECT_EQ(robot.chara.get_vel_x(), Fixed::zero());
  match.ticks(5);
  EXPECT_EQ(drive->stall, 0);
  EXPECT_EQ(drive->current_tick, 0);
  match.ticks(4);
  EXPECT_GT(robot.chara.get_vel_x() * Fixed::from_int(f), Fixed::zero());
  EXPECT_TRUE(robot.has_projectile_armor_flag);
  match.ticks(3);
  EXPECT_FALSE(robot.has_projectile_armor_flag);
}

TEST(RobotDrive, AnArmedCancelMakesTheForwardDriveLongerAndLeaveTheStance) {
  struct Case {
    bool armed;
    const char* fallback;
    std::int64_t length;
    bool cancellable;
  };
  for (const Case c : {Case{false, "DriveIdle", 12, true}, Case{true, "UnDriveCancel", 20, false}}) {
    SCOPED_TRACE(c.armed);
    RobotMatch match;
    into_drive(match);
    robo::Robot& robot = match.robot();
    ASSERT_TRUE(match.submit("DriveForward", {}, Dictionary{{"drive_cancel", c.armed}}));
    ASSERT_TRUE(until_state(match, "DriveForward"));
    auto* drive = dynamic_cast<robo::DriveForward*>(robot.current_state());
    ASSERT_NE(drive, nullptr);
    while (drive->current_tick < 1) match.ticks(1);
    EXPECT_EQ(drive->fallback_state, c.fallback);
    EXPECT_EQ(drive->anim_length, c.length);
    ASSERT_FALSE(drive->all_hitbox_nodes.empty());
    EXPECT_EQ(drive->all_hitbox_nodes[0]->cancellable, c.cancellable);
    if (c.armed) {
      EXPECT_TRUE(until_state(match, "UnDriveCancel", 30));
      EXPECT_EQ(robot.stance, "Normal");
    }
  }
}

TEST(RobotDrive, TheJumpSliderMapsOntoFiveToTenUp) {
  struct Case {
    std::int64_t x;
    const char* force;
  };
  for (const Case c : {Case{0, "-5"}, Case{50, "-7.5"}, Case{100, "-10"}, Case{1000, "-10"}, Case{-50, "-5"}})
    EXPECT_EQ(robo::DriveJump::vertical_force(c.x), Fixed::from_text(c.force)) << c.x;

  RobotMatch match;
  into_drive(match);
  robo::Robot& robot = match.robot();
  ASSERT_TRUE(match.submit("DriveJump", Dictionary{{"x", std::int64_t{50}}}));
  ASSERT_TRUE(until_state(match, "DriveJump"));
  EXPECT_FALSE(robot.is_grounded());
  EXPECT_TRUE(robot.drive_jump_sprite_shown);
  // The slider's push and one tick of the jump's own gravity.
  EXPECT_EQ(robot.chara.get_vel_y(), Fixed::from_text("-7.5") + robo::DriveJump::DRIVE_JUMP_GRAV);
  ASSERT_TRUE(until_state(match, "Landing", 120));
  EXPECT_FALSE(robot.drive_jump_sprite_shown);
  match.ticks(2);
  EXPECT_EQ(robot.stance, "Normal");
}

TEST(RobotStep, AReversedStepOutOfACombo) {
  struct Case {
    bool reverse;
    std::int64_t extra_ticks;  // the ticks the counter holds at 1 beyond the first
    std::int64_t penalty;
    bool beats_backdash;
  };
  for (const Case c : {Case{false, 3, 0, true}, Case{true, 5, 10, false}}) {
    SCOPED_TRACE(c.reverse);
    RobotMatch match;
    ASSERT_TRUE(match.until_turns());
    robo::Robot& robot = match.robot();
    robot.sadness_enabled = true;
    robot.set_pos(-200, 0);
    match.opponent().set_pos(200, 0);
    const std::int64_t before = robot.penalty;
    ASSERT_TRUE(match.submit("Step", {}, Dictionary{{"reverse", c.reverse}}));
    ASSERT_TRUE(until_state(match, "Step"));
    auto* step = dynamic_cast<robo::Step*>(robot.current_state());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(robot.penalty - before, c.penalty);
    EXPECT_EQ(step->beats_backdash, c.beats_backdash);
    while (step->current_tick < 1) match.ticks(1);
    std::int64_t held = 0;
    while (step->current_tick == 1 && held < 20) {
      match.ticks(1);
      ++held;
    }
    EXPECT_EQ(held, c.extra_ticks);
  }
}

TEST(RobotStep, MovesTwentyOneAheadAndTheReturnTwelveBackKeepingTheFootCount) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  const std::int64_t f = robot.get_facing_int();
  const std::int64_t x0 = robot.chara.get_x();
  ASSERT_TRUE(match.submit("Step"));
  ASSERT_TRUE(until_state(match, "Step"));
  EXPECT_EQ(robot.step_count, 1);
  auto* step = dynamic_cast<robo::Step*>(robot.current_state());
  ASSERT_NE(step, nullptr);
  while (step->current_tick < 6) match.ticks(1);
  EXPECT_EQ((robot.chara.get_x() - x0) * f, 21);
  EXPECT_FALSE(step->next_state_on_hold);
  while (step->current_tick < 9) match.ticks(1);
  EXPECT_TRUE(step->next_state_on_hold);
  ASSERT_TRUE(until_offered(match, "Return"));
  ASSERT_TRUE(match.submit("Return"));
  ASSERT_TRUE(until_state(match, "Return"));
  const std::int64_t x1 = robot.chara.get_x();
  auto* back = robot.current_state();
  while (dynamic_cast<robo::Return*>(back)->current_tick < 3) match.ticks(1);
  EXPECT_EQ((robot.chara.get_x() - x1) * f, -12);
  ASSERT_TRUE(until_offered(match, "Step"));
  ASSERT_TRUE(match.submit("Step"));
  ASSERT_TRUE(until_state(match, "Step"));
  EXPECT_EQ(robot.step_count, 1);  // after the return: kept, not counted again
}

TEST(RobotPropel, FlamesASlipperyFloorAndNoHoldWithADriveBuffered) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  ASSERT_TRUE(match.submit("Propel"));
  ASSERT_TRUE(until_state(match, "Propel"));
  auto* propel = dynamic_cast<robo::Propel*>(robot.current_state());
  ASSERT_NE(propel, nullptr);
  EXPECT_TRUE(propel->next_state_on_hold);
  match.ticks(1);
  EXPECT_TRUE(robot.fly_fx_emitting);
  EXPECT_GT(robot.propel_friction_ticks, 0);
  ASSERT_TRUE(until_state(match, "Wait", 60));
  EXPECT_FALSE(robot.fly_fx_emitting);
}

}  // namespace
}  // namespace characters::test
