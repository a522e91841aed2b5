// The robot's falls and air moves through the real fighter, its scene and real action records: the
// fall's interrupt point with and without flight, the plummet's drop, the clap jump's first-clap
// hitlag and its hold in the air, the ground pound's last hit after an earthquake throw, the taunt.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace characters::test
