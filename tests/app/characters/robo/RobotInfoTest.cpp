// The robot's HUD part read off the real robot, and its poses: every state of its scene is drawn with
// a pose of its own or an alias, none falls back to the idle stance.

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QProgressBar>

#include <string>
#include <vector>

#include "app/characters/SceneStates.h"
#include "app/characters/robo/RobotInfo.h"
#include "app/view/PoseLibrary.h"
#include "characters/robo/Robot.h"
#include "engine/ResourceTree.h"

namespace app {
namespace {

using characters::robo::Robot;

TEST(RobotInfo, ShowsTheMeterArmorAndPoundAsTheRobotHoldsThem) {
  struct Case {
    std::int64_t meter, pips;
    bool ready, pound, hyper;
    int value;
  };
  const Case cases[] = {{500, 0, false, false, false, 50}, {1000, 1, true, true, true, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meter);
    Robot robot;
    robot.loic_meter = c.meter;
    robot.can_loic = c.ready;
    robot.armor_pips = c.pips;
    robot.can_ground_pound = c.pound;
    robot.super_armor_installed = c.hyper;
    RobotInfo info;
    info.set_fighter(robot, 1);
    info.frame(robot);
    EXPECT_EQ(info.meter()->value(), c.value);
    EXPECT_EQ(info.meter_ready(), c.ready);
    EXPECT_EQ(info.landing_alpha() > RobotInfo::FAINT, c.pound);
    EXPECT_EQ(info.armor_alpha() > RobotInfo::FAINT, c.pips > 0);
    EXPECT_EQ(info.armor_tint(), c.hyper ? QColor(0xd4, 0x40, 0xb6) : QColor(Qt::white));
  }
}

TEST(RobotInfo, SideTwoFillsFromTheRight) {
  Robot robot;
  for (const std::int64_t side : {1, 2}) {
    RobotInfo info;
    info.set_fighter(robot, side);
    EXPECT_EQ(info.meter()->invertedAppearance(), side == 2);
  }
}

TEST(RobotPoses, EveryStateHasItsOwnPoseOrAnAlias) {
  engine::ResourceTree resources{STILLFRAME_DATA_DIR};
  PoseLibrary poses;
  ASSERT_EQ(poses.load_for_scene(resources, "res://characters/robo/Robot"), "");
  const std::vector<test::SceneState> states =
      test::scene_states(resources, "res://characters/robo/Robot.json");
  ASSERT_GT(states.size(), 25u);
  test::expect_every_state_posed(poses, states);
}

}  // namespace
}  // namespace app
