// The robot's falls and air moves through the real fighter, its scene and real action records: the
// fall's interrupt point with and without flight, the flying fall a flight begun in the fall goes on
// in, the plummet's drop, the clap jump's first-clap hitlag and its hold in the air, the ground
// pound's last hit after an earthquake throw, the taunt and its sadness in a combo.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "characters/RobotMatch.h"
#include "characters/robo/RobotAirMoves.h"
#include "sim/fighter/OfferedMoves.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;

bool until_state(RobotMatch& match, const std::string& state, int limit = 120) {
  for (int i = 0; i < limit && match.robot().current_state_name() != state; ++i) match.ticks(1);
  return match.robot().current_state_name() == state;
}

bool until_offered(RobotMatch& match, const std::string& move, int limit = 200) {
  for (int i = 0; i < limit; ++i) {
    if (!match.until_turns()) return false;
    if (sim::is_move_offered(match.robot(), move)) return true;
    match.submit("Continue");
    match.ticks(1);
  }
  return false;
}

// The robot high in the air, falling, at an open turn.
void airborne(RobotMatch& match) {
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(match.submit("Jump", xy(0, -100)));
  ASSERT_TRUE(until_state(match, "Fall"));
}

TEST(RobotFall, InterruptibleAtElevenOrEveryTenTicksWhileFlying) {
  struct Case {
    bool flying;
    std::int64_t iasa;
  };
  for (const Case c : {Case{false, 11}, Case{true, 10}}) {
    SCOPED_TRACE(c.flying);
    RobotMatch match;
    airborne(match);
    robo::Robot& robot = match.robot();
    robot.flying = c.flying;
    robot.fly_ticks_left = 100;
    robot.change_state("Fall");
    match.ticks(2);
    auto* fall = dynamic_cast<robo::RobotFall*>(robot.current_state());
    ASSERT_NE(fall, nullptr);
    EXPECT_EQ(fall->iasa_at, c.iasa);
  }
}

Dictionary fly(std::int64_t x, std::int64_t y, bool on = true) {
  return Dictionary{{"fly_dir", xy(x, y)}, {"fly_enabled", on}};
}

// The robot falling at an open turn, after a full jump.
void falling_at_turn(RobotMatch& match) {
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(match.submit("Jump", xy(0, -100)));
  ASSERT_TRUE(until_state(match, "Fall"));
  ASSERT_TRUE(match.until_turns());
  ASSERT_EQ(match.robot().current_state_name(), "Fall");
}

TEST(RobotFlyFall, AFlightBegunInTheFallGoesOnInTheFlyingFall) {
  struct Case {
    const char* name;
    std::int64_t x, y;
    std::int64_t height;  // at most this high over the floor when the flight begins
    const char* after;  // the state the flying fall hands over to
  };
  // Flown across and switched off at the next turn, it falls on; flown down from low over the
  // floor, it lands straight out of the flying fall.
  for (const Case c : {Case{"across", 1, 0, -100, "Fall"}, Case{"down", 0, 1, -16, "Landing"}}) {
    SCOPED_TRACE(c.name);
    RobotMatch match;
    falling_at_turn(match);
    robo::Robot& robot = match.robot();
    robot.set_pos(robot.get_pos().x, std::min(robot.get_pos().y, c.height));
    ASSERT_TRUE(match.submit("Continue", {}, fly(c.x, c.y)));
    // The fall hands over on the tick after the flight starts.
    match.ticks(2);
    auto* fly_fall = dynamic_cast<robo::FlyFall*>(robot.current_state());
    ASSERT_NE(fly_fall, nullptr) << robot.current_state_name();
    EXPECT_TRUE(robot.flying);
    EXPECT_TRUE(robot.fly_fx_emitting);
    EXPECT_EQ(fly_fall->iasa_at, robo::FlyFall::IASA);
    if (std::string(c.after) == "Fall") {
      ASSERT_TRUE(match.until_turns());
      ASSERT_EQ(robot.current_state(), fly_fall);
      ASSERT_TRUE(match.submit("Continue", {}, fly(c.x, c.y, false)));
    }
    for (int i = 0; i < 40 && robot.current_state() == fly_fall; ++i) match.ticks(1);
    EXPECT_EQ(robot.current_state_name(), c.after);
  }
}

TEST(RobotFlyFall, TheSameFlightChosenAgainStaysInTheFall) {
  RobotMatch match;
  falling_at_turn(match);
  robo::Robot& robot = match.robot();
  // Already flying this way when the fall began: no new flight, so no flying fall.
  robot.flying = true;
  robot.fly_dir_x = 1;
  robot.fly_dir_y = 0;
  robot.fly_ticks_left = 20;
  ASSERT_TRUE(match.submit("Continue", {}, fly(1, 0)));
  match.ticks(1);
  EXPECT_EQ(robot.current_state_name(), "Fall");
  EXPECT_EQ(robot.fly_ticks_left, 19);
}

TEST(RobotFlight, ARollEndsTheFlightAndPutsOutItsFlames) {
  RobotMatch match;
  falling_at_turn(match);
  robo::Robot& robot = match.robot();
  ASSERT_TRUE(match.submit("Continue", {}, fly(1, 0)));
  match.ticks(1);
  ASSERT_TRUE(robot.flying);
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(robot.flying);
  // The flight goes on from the last turn; the roll takes no flight of its own.
  ASSERT_TRUE(match.submit("Roll", Dictionary{{"x", std::int64_t{1}}}));
  ASSERT_TRUE(until_state(match, "Roll", 5));
  EXPECT_FALSE(robot.flying);
  EXPECT_FALSE(robot.fly_fx_emitting);
}

TEST(RobotPlummet, DropsAtThirteenFromItsThirdTickAndLands) {
  RobotMatch match;
  airborne(match);
  robo::Robot& robot = match.robot();
  ASSERT_TRUE(until_offered(match, "Plummet"));
  ASSERT_TRUE(match.submit("Plummet"));
  ASSERT_TRUE(until_state(match, "Plummet"));
  auto* plummet = dynamic_cast<robo::Plummet*>(robot.current_state());
  ASSERT_NE(plummet, nullptr);
  while (plummet->current_tick < 3) match.ticks(1);
  EXPECT_EQ(robot.chara.get_vel_y(), robo::Plummet::PLUMMET_DESCEND_SPEED);
  EXPECT_FALSE(plummet->descending);
  EXPECT_TRUE(until_state(match, "Landing", 60));
}

TEST(RobotClapJump, TheFirstClapOfAComboHoldsTheVictimLonger) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  auto* clap = dynamic_cast<robo::ClapJump*>(robot.get_state("ClapJump"));
  ASSERT_NE(clap, nullptr);
  struct Case {
    bool used_before;
    std::int64_t extra;
    bool bounce;
  };
  for (const Case c : {Case{false, 15, false}, Case{true, 0, true}}) {
    if (c.used_before) robot.combo_moves_used.set("ClapJump", std::int64_t{1});
    clap->_frame_0();
    sim::Hitbox* box = clap->all_hitbox_nodes.at(0);
    EXPECT_EQ(box->victim_hitlag, box->hitlag_ticks + c.extra) << c.used_before;
    EXPECT_EQ(box->combo_victim_hitlag, box->victim_hitlag);
    EXPECT_EQ(box->ground_bounce, c.bounce);
    EXPECT_EQ(box->grounded_hit_state, "HurtAerial");
  }
}

TEST(RobotClapJump, TheManualOneHoldsInTheAirTheAutomaticOneFourTicks) {
  struct Case {
    bool automatic;
    bool past_hold_in_air;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.automatic);
    RobotMatch match;
    airborne(match);
    robo::Robot& robot = match.robot();
    ASSERT_TRUE(until_offered(match, "ClapJump"));
    ASSERT_TRUE(match.submit("ClapJump", Dictionary{{"Auto", c.automatic}, {"Direction", xy(1, 0)}}));
    ASSERT_TRUE(until_state(match, "ClapJump"));
    auto* clap = dynamic_cast<robo::ClapJump*>(robot.current_state());
    ASSERT_NE(clap, nullptr);
    EXPECT_EQ(clap->grav, robo::ClapJump::CLAP_STARTED_IN_AIR_GRAV);
    bool passed = false;
    for (int i = 0; i < 20 && !robot.is_grounded(); ++i) {
      match.ticks(1);
      if (robot.current_state() != clap) break;
      passed = passed || (clap->current_tick > robo::ClapJump::HOLD_FROM && !robot.is_grounded());
    }
    EXPECT_EQ(passed, c.past_hold_in_air);
  }
}

TEST(RobotGroundPound, TheLastHitIsOffAfterAnEarthquakeThrowInTheCombo) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  auto* pound = dynamic_cast<robo::GroundPound*>(robot.get_state("GroundPound"));
  ASSERT_NE(pound, nullptr);
  ASSERT_EQ(pound->all_hitbox_nodes.size(), 4u);
  for (const bool quake : {false, true}) {
    robot.used_earthquake_grab = quake;
    pound->_frame_0();
    EXPECT_EQ(pound->all_hitbox_nodes[3]->active_ticks, quake ? 0 : 3) << quake;
  }
  // The flag lasts until the combo resets.
  robot.reset_combo();
  EXPECT_FALSE(robot.used_earthquake_grab);
}

TEST(RobotTaunt, LongOnTheGroundShortAndHeldInTheAir) {
  struct Case {
    bool in_air;
    std::int64_t length;
    bool hold;
  };
  for (const Case c : {Case{false, 45, false}, Case{true, 11, true}}) {
    SCOPED_TRACE(c.in_air);
    RobotMatch match;
    if (c.in_air) {
      airborne(match);
    } else {
      ASSERT_TRUE(match.until_turns());
    }
    robo::Robot& robot = match.robot();
    ASSERT_TRUE(until_offered(match, "Taunt"));
    ASSERT_TRUE(match.submit("Taunt"));
    ASSERT_TRUE(until_state(match, "Taunt"));
    auto* taunt = dynamic_cast<robo::RobotTaunt*>(robot.current_state());
    ASSERT_NE(taunt, nullptr);
    EXPECT_EQ(taunt->anim_length, c.length);
    EXPECT_EQ(taunt->next_state_on_hold, c.hold);
    EXPECT_EQ(taunt->next_state_on_hold_on_opponent_turn, c.hold);
    EXPECT_TRUE(robot.kestro_fx_emitting);
    // Only the grounded taunt reaches the reward frame.
    const std::int64_t meter = robot.get_total_super_meter();
    for (int i = 0; i < 60 && robot.current_state() == taunt; ++i) match.ticks(1);
    EXPECT_EQ(robot.get_total_super_meter() > meter, !c.in_air);
    EXPECT_FALSE(robot.kestro_fx_emitting);
  }
}

TEST(RobotTaunt, BegunInAComboItTakesNoSadnessButStillItsRewards) {
  struct Case {
    bool in_combo;
    std::int64_t after_punishment;  // the penalty after +10
  };
  for (const Case c : {Case{false, 10}, Case{true, 0}}) {
    SCOPED_TRACE(c.in_combo);
    RobotMatch match;
    robo::Robot& robot = match.robot();
    robot.sadness_enabled = true;
    ASSERT_TRUE(match.until_turns());
    if (c.in_combo) {
      // A jab from close by, and the taunt at the robot's next turn while the opponent reels.
      robot.set_pos(0, 0);
      match.opponent().set_pos(24, 0);
      match.submit("Continue");
      match.ticks(1);
      ASSERT_TRUE(match.until_turns());
      ASSERT_TRUE(match.submit("Jab"));
      for (int i = 0; i < 20 && robot.combo_count == 0; ++i) match.ticks(1);
      ASSERT_GT(robot.combo_count, 0);
      ASSERT_TRUE(match.until_turns());
      ASSERT_GT(robot.combo_count, 0);
    }
    ASSERT_TRUE(match.submit("Taunt"));
    ASSERT_TRUE(until_state(match, "Taunt"));
    auto* taunt = dynamic_cast<robo::RobotTaunt*>(robot.current_state());
    ASSERT_NE(taunt, nullptr);
    EXPECT_EQ(taunt->can_apply_sadness, !c.in_combo);
    robot.penalty = 0;
    robot.sadness_immunity_ticks = 0;
    robot.add_penalty(10, true);
    EXPECT_EQ(robot.penalty, c.after_punishment);
    // A reward lowers the penalty either way.
    robot.add_penalty(-5, true);
    EXPECT_LT(robot.penalty, c.after_punishment);
  }
}

}  // namespace
}  // namespace characters::test
