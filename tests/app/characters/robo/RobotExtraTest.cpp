// The robot's turn options in the action panel, through a real match: a flight goes on from turn to
// turn unless the player switches it off, so the flight toggle opens pressed while the robot flies
// and released when it does not, and its direction opens as held.
#include <gtest/gtest.h>

#include <string>

#include "app/characters/FighterMatchRecord.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/view/MatchFixture.h"
#include "characters/CharacterClasses.h"
#include "characters/robo/Robot.h"

namespace app {
namespace {

using characters::robo::Robot;

engine::Dictionary robot_record() { return test::fighter_match_record("Robot"); }

engine::Dictionary opened_extra(const Robot& robot) {
  PlayerExtra panel;
  panel.show();
  panel.set_fighter(&robot);
  panel.show_options();
  panel.reset();
  return panel.get_extra();
}

TEST(RobotExtra, TheFlightToggleOpensAsTheRobotFlies) {
  test::MatchWorld world(robot_record());
  auto* robot = dynamic_cast<Robot*>(world.game().get_player(1));
  ASSERT_NE(robot, nullptr);
  world.run_to_turn();
  world.submit(1, "Jump", engine::Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{-100}}});
  world.submit(2, "Continue");
  for (int i = 0; i < 60 && robot->is_grounded(); ++i) world.frame();
  world.run_to_turn();
  ASSERT_FALSE(robot->is_grounded());
  EXPECT_EQ(opened_extra(*robot).get("fly_enabled"), engine::Variant(false));

  const engine::Dictionary across{{"x", std::int64_t{-1}}, {"y", std::int64_t{0}}};
  robot->on_action_selected("Continue", {}, engine::Dictionary{{"fly_dir", across}, {"fly_enabled", true}});
  world.submit(2, "Continue");
  for (int i = 0; i < 5 && !robot->flying; ++i) world.frame();
  world.run_to_turn();
  ASSERT_TRUE(robot->flying);
  EXPECT_EQ(opened_extra(*robot).get("fly_enabled"), engine::Variant(true));
  // An untouched turn keeps the flight's direction rather than turning it into a hover.
  EXPECT_EQ(opened_extra(*robot).get("fly_dir"), engine::Variant(across));

  // Switched off, the flight ends and the toggle opens released again.
  robot->on_action_selected("Continue", {}, engine::Dictionary{{"fly_dir", across}, {"fly_enabled", false}});
  world.submit(2, "Continue");
  world.frame();
  world.run_to_turn();
  ASSERT_FALSE(robot->flying);
  EXPECT_EQ(opened_extra(*robot).get("fly_enabled"), engine::Variant(false));
}

}  // namespace
}  // namespace app
