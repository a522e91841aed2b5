// The robot's grabs, throws and the single missile through the real fighter, its scene and real
// action records: where the disembowel grab's boxes lead, the corner carry's release (by the wall, or
// early in a combo), the earthquake throw's flag, the air forward throw's bounce, the overflow's
// followup and the missile's wind box.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "characters/RobotMatch.h"
#include "characters/robo/MissileState.h"
#include "characters/robo/RobotGrabs.h"
#include "sim/hitbox/ThrowBox.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;

bool until_state(RobotMatch& match, const std::string& state, int limit = 120) {
  for (int i = 0; i < limit && match.robot().current_state_name() != state; ++i) match.ticks(1);
  return match.robot().current_state_name() == state;
}

// Both fighters on the ground at x and x + gap (gap > 0), at an open turn once the positions have
// reached the fighters' snapshots, so that the robot faces the opponent.
void place(RobotMatch& match, std::int64_t x, std::int64_t gap) {
  ASSERT_TRUE(match.until_turns());
  match.robot().set_pos(x, 0);
  match.opponent().set_pos(x + gap, 0);
  match.submit("Continue");
  match.ticks(1);
  ASSERT_TRUE(match.until_turns());
  ASSERT_EQ(match.robot().get_facing_int(), 1);
}

TEST(RobotDisembowel, ItsBoxesLeadToTheFollowupOrReversedToTheSlam) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  auto* grab = dynamic_cast<robo::DisembowelGrab*>(match.robot().get_state("DisembowelGrab"));
  ASSERT_NE(grab, nullptr);
  ASSERT_EQ(grab->all_hitbox_nodes.size(), 4u);
  for (const bool slam : {false, true}) {
    grab->data = slam;
    grab->_frame_0();
    const std::string want = slam ? "TryCatchGroundSlam" : "DisembowelGrabFollowup";
    std::size_t throws = 0;
    for (sim::Hitbox* box : grab->all_hitbox_nodes) {
      if (auto* t = dynamic_cast<sim::ThrowBox*>(box)) {
        EXPECT_EQ(t->throw_state, want);
        ++throws;
      } else {
        EXPECT_EQ(box->followup_state, want);
      }
    }
    EXPECT_EQ(throws, 2u);
  }
}

TEST(RobotCornerCarry, ReleasesSixtyFourFromTheWallOrAfterTwentyTicksInACombo) {
  struct Case {
    const char* name;
    std::int64_t x;
    bool in_combo;
    bool at_wall;
  };
  for (const Case c : {Case{"wall", 380, false, true}, Case{"combo", -400, true, false}}) {
    SCOPED_TRACE(c.name);
    RobotMatch match;
    place(match, c.x, 20);
    robo::Robot& robot = match.robot();
    ASSERT_TRUE(match.submit("CornerCarry"));
    ASSERT_TRUE(until_state(match, "CornerCarryHold", 40));
    auto* hold = robot.current_state();
    if (c.in_combo) robot.combo_count = 1;
    // The hold's counter when it is last seen: it leaves on tick 21, the first after 20.
    std::int64_t last = -1;
    for (int i = 0; i < 300 && robot.current_state() == hold; ++i) {
      last = hold->timed()->timed_tick();
      match.ticks(1);
    }
    EXPECT_EQ(robot.current_state_name(), "CornerCarryRelease");
    // The walls stand at the stage's width either side of its middle: a carry from 380 crosses
    // the rest of the stage.
    const std::int64_t wall = robot.stage_width;
    if (c.at_wall) {
      EXPECT_EQ(wall - robot.chara.get_x(), robo::CornerCarryHold::RELEASE_DIST_FROM_WALL);
    } else {
      EXPECT_EQ(last, robo::CornerCarryHold::CARRY_COMBO_DURATION + 1);
      EXPECT_GT(wall - robot.chara.get_x(), robo::CornerCarryHold::RELEASE_DIST_FROM_WALL);
    }
  }
}

TEST(RobotEarthquake, TheThrowMarksTheComboAndTheAirThrowBouncesOnlyInOne) {
  RobotMatch match;
  place(match, -100, 20);
  robo::Robot& robot = match.robot();
  ASSERT_TRUE(match.submit("EarthquakeGrab"));
  ASSERT_TRUE(until_state(match, "EarthquakeThrow", 40));
  match.ticks(1);
  EXPECT_TRUE(robot.used_earthquake_grab);

  auto* air = dynamic_cast<robo::AirForwardThrow*>(robot.get_state("AirForwardThrow"));
  ASSERT_NE(air, nullptr);
  for (const std::int64_t combo : {0, 2}) {
    robot.combo_count = combo;
    air->_enter();
    EXPECT_EQ(air->air_ground_bounce, combo > 0);
  }
}

TEST(RobotOverflow, TheFollowupEndsFlightAndGivesBackOneAirMovement) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  auto* followup = dynamic_cast<robo::OverflowFollowup*>(robot.get_state("OverflowFollowup"));
  ASSERT_NE(followup, nullptr);
  struct Case {
    std::int64_t left, after;
  };
  for (const Case c : {Case{0, 1}, Case{robot.num_air_movements, robot.num_air_movements}}) {
    robot.flying = true;
    robot.air_movements_left = c.left;
    followup->_frame_0();
    EXPECT_FALSE(robot.flying);
    EXPECT_EQ(robot.air_movements_left, c.after);
  }
}

TEST(RobotMissile, TheWindBoxDrawsAnOpponentInItForFifteenTicks) {
  struct Case {
    std::int64_t gap;
    bool pulled;
  };
  for (const Case c : {Case{48, true}, Case{300, false}}) {
    SCOPED_TRACE(c.gap);
    RobotMatch match;
    place(match, -100, c.gap);
    robo::Robot& robot = match.robot();
    sim::Fighter& other = match.opponent();
    ASSERT_TRUE(match.submit("Missile"));
    ASSERT_TRUE(until_state(match, "Missile"));
    auto* missile = dynamic_cast<robo::MissileState*>(robot.current_state());
    ASSERT_NE(missile, nullptr);
    const std::int64_t before = std::llabs(other.chara.get_x() - robot.chara.get_x());
    while (missile->current_tick < robo::MissileState::WIND_TICKS) match.ticks(1);
    EXPECT_TRUE(missile->wind_shown);
    match.ticks(1);
    EXPECT_FALSE(missile->wind_shown);
    const std::int64_t after = std::llabs(other.chara.get_x() - robot.chara.get_x());
    EXPECT_EQ(after < before, c.pulled);
  }
}

}  // namespace
}  // namespace characters::test
