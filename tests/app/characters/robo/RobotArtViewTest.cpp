// The robot's own drawing in the match view, through a real match: the missile move's wind box
// blows while it pulls and is gone after, the drive jump spins the figure with its wheel over it
// until it lands, and the flight flames burn at the feet while the robot flies.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <string>

#include "app/characters/FighterMatchRecord.h"
#include "app/characters/robo/RobotArt.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "characters/CharacterClasses.h"
#include "characters/robo/MissileState.h"
#include "characters/robo/Robot.h"
#include "sim/fighter/OfferedMoves.h"
#include "sim/state/ObjectState.h"

namespace app {
namespace {

using characters::robo::MissileState;
using characters::robo::Robot;

engine::Dictionary robot_record() { return test::fighter_match_record("Robot"); }

// One real match with the robot as player 1, and a view to draw it. The helpers fall into two
// groups: choose_until, run_while and until_offered move the match forward to a wanted moment,
// while render, count and around_robot turn that moment into a number of coloured pixels.
class RobotArtView : public ::testing::Test {
 protected:
  // The robot's art is registered before any picture is drawn, and the match is run to its first
  // turn so that a test can choose a move at once.
  void SetUp() override {
    RobotArt::register_in(CharacterArtRegistry::instance());
    robot_ = dynamic_cast<Robot*>(world_.game().get_player(1));
    ASSERT_NE(robot_, nullptr);
    world_.run_to_turn();
  }

  // Both sides choose (the base fighter continues) and frames run until `done` or the limit.
  template <typename Done>
  bool choose_until(const std::string& action, const engine::Variant& data, const engine::Variant& extra,
                    Done done, int limit = 200) {
    // The robot's choice goes straight to the fighter because it carries an extra dictionary
    // besides the move data.
    robot_->on_action_selected(action, data, extra);
    world_.submit(2, "Continue");
    for (int i = 0; i < limit; ++i) {
      // The condition is tested before each frame, so one that already holds costs no frame.
      if (done()) return true;
      world_.frame();
    }
    // With a limit of 200, the loop's last test comes before the 200th frame, so this one sees
    // what that frame did.
    return done();
  }

  // Frames while `going` holds (or the limit), both sides continuing at any turn on the way.
  template <typename Going>
  void run_while(Going going, int limit = 300) {
    // The limit ends the loop silently, so a caller has to check afterwards that the condition
    // really stopped holding.
    for (int i = 0; i < limit && going(); ++i) {
      if (world_.game().p1_turn && world_.game().p2_turn) {
        world_.submit(1, "Continue");
        world_.submit(2, "Continue");
      }
      world_.frame();
    }
  }

  // Turns pass, both continuing, until the robot is offered `move`.
  bool until_offered(const std::string& move) {
    for (int i = 0; i < 60; ++i) {
      world_.run_to_turn();
      if (sim::is_move_offered(*robot_, move)) return true;
      world_.submit(1, "Continue");
      world_.submit(2, "Continue");
      // One frame runs after both choices so that the match moves on before the next search for a
      // turn.
      world_.frame();
    }
    return false;
  }

  QImage render() { return test::render_match(view_, world_.game()); }

  // Pixels of `color` within the world rectangle (x1, y1)-(x2, y2) as the view shows it.
  int count(const QImage& image, const QColor& color, double x1, double y1, double x2, double y2) {
    return test::count_pixels(image, view_, {x1, y1}, {x2, y2},
                              [&](QColor c) { return test::near_color(c, color, 8); });
  }

  // Counts in a square centred on the robot's hurtbox: a reach of 6 covers 12 by 12 world units.
  int around_robot(const QImage& image, const QColor& color, double reach) {
    const engine::Vector2 c = robot_->get_hurtbox_center_float();
    return count(image, color, c.x - reach, c.y - reach, c.x + reach, c.y + reach);
  }

  // Members are destroyed in reverse order, so the view goes before the match it draws. The robot
  // pointer owns nothing; it points into the match.
  test::MatchWorld world_{robot_record()};
  MatchView view_;
  Robot* robot_ = nullptr;
};

TEST_F(RobotArtView, TheWindBoxBlowsWhileItPullsAndIsGoneAfter) {
  auto* missile = dynamic_cast<MissileState*>(robot_->get_state("Missile"));
  ASSERT_NE(missile, nullptr);
  ASSERT_TRUE(choose_until("Missile", {}, {}, [&] {
    return robot_->current_state() == missile && missile->wind_shown && missile->current_tick >= 4;
  }));
  // The box is copied while the wind blows, so the second count looks at the same world rectangle
  // after the wind has stopped.
  const sim::BoxAabb box = missile->wind_box;
  const auto in_box = [&](const QImage& image) {
    return count(image, RobotArt::WIND_COLOR, static_cast<double>(box.x1), static_cast<double>(box.y1),
                 static_cast<double>(box.x2), static_cast<double>(box.y2));
  };
  EXPECT_GT(in_box(render()), 20);
  run_while([&] { return robot_->current_state() == missile && missile->wind_shown; });
  // The run can also end because the robot left the state or the limit ran out, so the flag is
  // checked before the pixels are.
  ASSERT_FALSE(missile->wind_shown);
  EXPECT_EQ(in_box(render()), 0);
}

TEST_F(RobotArtView, TheDriveJumpSpinsTheFigureUnderItsWheelUntilItLands) {
  const engine::Dictionary drive{{"drive_cancel", true}};
  // The jab is chosen only for its drive_cancel extra, which brings the robot into the drive
  // stance; the drive jump is then waited for from there.
  ASSERT_TRUE(choose_until("Jab", {}, drive, [&] { return robot_->in_drive_stance(); }));
  ASSERT_TRUE(until_offered("DriveJump"));
  ASSERT_TRUE(choose_until("DriveJump", engine::Dictionary{{"x", std::int64_t{50}}}, {}, [&] {
    const auto* state = dynamic_cast<const sim::ObjectState*>(robot_->current_state());
    return robot_->current_state_name() == "DriveJump" && state && state->current_tick >= 3;
  }));
  const RobotArt art;
  ASSERT_TRUE(robot_->drive_jump_sprite_shown);
  const double turn = art.body_turn(*robot_);
  EXPECT_NE(turn, 0.0);
  // The rotation is a fixed-point number: raw units over UNITS_PER_ONE give the plain value, and
  // the facing gives the sign. Half of UNITS_PER_ONE in raw units becomes 0.5 with facing 1 and
  // -0.5 with facing -1.
  EXPECT_DOUBLE_EQ(turn, static_cast<double>(robot_->drive_jump_rotation.raw()) /
                             static_cast<double>(sim::Fixed::UNITS_PER_ONE) * robot_->get_facing_int());
  EXPECT_GT(around_robot(render(), RobotArt::WHEEL_HUB, 6.0), 0);
  EXPECT_GT(around_robot(render(), RobotArt::WHEEL_RIM, RobotArt::WHEEL_RADIUS + 3.0), 0);

  run_while([&] { return robot_->current_state_name() == "DriveJump"; });
  ASSERT_NE(robot_->current_state_name(), "DriveJump");
  EXPECT_EQ(art.body_turn(*robot_), 0.0);
  EXPECT_EQ(around_robot(render(), RobotArt::WHEEL_HUB, 6.0), 0);
}

TEST_F(RobotArtView, FlightFlamesBurnAtTheFeetOnlyWhileFlying) {
  // The position is read at each call, so the counted area follows the robot. It is 28 units wide
  // and, as y grows downward, reaches from 8 above the feet to 20 below them.
  const auto flames = [&](const QImage& image) {
    const engine::Vector2i feet = robot_->get_pos();
    const double x = static_cast<double>(feet.x);
    const double y = static_cast<double>(feet.y);
    return count(image, RobotArt::FLAME_OUTER, x - 14.0, y - 8.0, x + 14.0, y + 20.0) +
           count(image, RobotArt::FLAME_INNER, x - 14.0, y - 8.0, x + 14.0, y + 20.0);
  };
  ASSERT_TRUE(choose_until("Jump", engine::Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{-100}}}, {},
                           [&] { return !robot_->is_grounded(); }));
  // The robot is in the air but has not been told to fly, so this count shows that being airborne
  // alone lights no flames.
  world_.run_to_turn();
  EXPECT_EQ(flames(render()), 0);
  const engine::Dictionary up{
      {"fly_dir", engine::Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{-1}}}},
      {"fly_enabled", true}};
  ASSERT_TRUE(choose_until(
      "Continue", {}, up, [&] { return robot_->flying && robot_->fly_fx_emitting; }, 5));
  world_.frame();
  EXPECT_GT(flames(render()), 0);
}

}  // namespace
}  // namespace app
