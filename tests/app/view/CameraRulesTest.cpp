// The camera and zoom rules of the match view: stage limits, zoom steps and their bounds, pinch and
// gesture zoom, the zoom that keeps both fighters in view, panning, and the screenshake of the camera.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

#include "app/core/Global.h"
#include "app/view/GoodCamera.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"

namespace app::test {
namespace {

// Drives the camera through MatchView for limits, zoom, panning and point mapping, and through
// GoodCamera alone for the shakes. The player's own zoom is camera_zoom, where a smaller number
// means closer; render_frame turns it into the camera's zoom, which may be larger to hold both
// fighters. A shake is started by a bump, aged by advance and turned into the camera's offset by
// tick, so the tests call them in that order before reading the offset.
struct LimitCase {
  std::int64_t stage_width;
  double at_start;
  double after_zoom_in;
  double after_reset;
};

class CameraLimitsTest : public ::testing::TestWithParam<LimitCase> {};

// The limits are symmetric and lie 20 beyond the stage width: 1100 gives 1120. Zooming in lifts
// them, and the reset puts them back only for a stage wider than 320, so the 320 stage starts with
// limits but does not regain them.
TEST_P(CameraLimitsTest, LimitsFollowTheStageOnlyAtZoomOne) {
  const LimitCase c = GetParam();
  MatchWorld world(base_match_record(c.stage_width));
  MatchView view;
  view.set_game(&world.game());
  EXPECT_DOUBLE_EQ(view.camera().limit_left, -c.at_start);
  EXPECT_DOUBLE_EQ(view.camera().limit_right, c.at_start);
  view.zoom_in();
  EXPECT_DOUBLE_EQ(view.camera().limit_left, -c.after_zoom_in);
  EXPECT_DOUBLE_EQ(view.camera().limit_right, c.after_zoom_in);
  view.reset_zoom();
  EXPECT_DOUBLE_EQ(view.camera_zoom, 1.0);
  EXPECT_DOUBLE_EQ(view.camera().limit_left, -c.after_reset);
  EXPECT_DOUBLE_EQ(view.camera().limit_right, c.after_reset);
}

INSTANTIATE_TEST_SUITE_P(Stages, CameraLimitsTest,
                         ::testing::Values(LimitCase{1100, 1120, MatchView::NO_LIMIT, 1120},
                                           // 320 is limited at the start but not greater than 320.
                                           LimitCase{320, 340, MatchView::NO_LIMIT, MatchView::NO_LIMIT}));

// Each test gets a new match and view, so it starts at zoom 1.0. The view is declared after the
// world whose game it is given, and is therefore destroyed before it.
class ZoomTest : public ::testing::Test {
 protected:
  MatchWorld world_;
  MatchView view_;
  void SetUp() override { view_.set_game(&world_.game()); }
};

TEST_F(ZoomTest, NineZoomInsReachTheLowerBoundAndStay) {
  QSignalSpy changed(&view_, &MatchView::zoom_changed);
  for (int i = 0; i < 9; ++i) view_.zoom_in();
  EXPECT_NEAR(view_.camera_zoom, 0.2, 1e-9);
  view_.zoom_in();
  // Exact equality holds here because the step past the bound is set to 0.2 itself; the value
  // before it may carry rounding from the repeated steps.
  EXPECT_DOUBLE_EQ(view_.camera_zoom, 0.2);
  EXPECT_EQ(changed.count(), 10);  // the zoom-in at the bound still reports
}

TEST_F(ZoomTest, ZoomOutsStopAtTheUpperBound) {
  for (int i = 0; i < 25; ++i) view_.zoom_out();
  EXPECT_DOUBLE_EQ(view_.camera_zoom, 3.0);
}

TEST_F(ZoomTest, PinchApartZoomsInAndAThirdFingerEndsIt) {
  view_.touch_pressed(0, {100.0, 100.0});
  view_.touch_pressed(1, {200.0, 100.0});
  EXPECT_TRUE(view_.pinch_active);
  view_.touch_dragged(1, {200.0, 100.0});  // still 100 apart: no change
  EXPECT_DOUBLE_EQ(view_.camera_zoom, 1.0);
  // The zoom is scaled by the old finger distance over the new one: 100 / 200 gives 0.5.
  view_.touch_dragged(1, {300.0, 100.0});  // 200 apart
  EXPECT_DOUBLE_EQ(view_.camera_zoom, 0.5);
  view_.touch_pressed(2, {50.0, 50.0});
  EXPECT_FALSE(view_.pinch_active);
  // With the pinch still running, 300 apart would have changed the zoom again.
  view_.touch_dragged(1, {400.0, 100.0});
  EXPECT_DOUBLE_EQ(view_.camera_zoom, 0.5);
}

// zoom_by returns false for a factor that is zero, negative or practically one. magnify takes the
// inverse of its argument, so a small value zooms far out and is cut to the upper bound of 3.0.
TEST_F(ZoomTest, GestureAndPinchFactorsAreBoundedAndIgnoreNoChange) {
  EXPECT_FALSE(view_.zoom_by(0.0));
  EXPECT_FALSE(view_.zoom_by(-2.0));
  EXPECT_FALSE(view_.zoom_by(1.000001));
  view_.magnify(0.1);  // 1 / 0.1 = 10 times out
  EXPECT_DOUBLE_EQ(view_.camera_zoom, 3.0);
}

struct HeightCase {
  std::int64_t apart;
  double camera_zoom;
  double expected;
};

class FighterHeightZoomTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(FighterHeightZoomTest, TheViewZoomsOutToKeepBothFightersInSight) {
  const HeightCase c = GetParam();
  MatchWorld world;
  MatchView view;
  view.set_game(&world.game());
  sim::Fighter* p1 = world.game().p1();
  sim::Fighter* p2 = world.game().p2();
  p2->set_pos(p2->get_pos().x, p1->get_pos().y - c.apart);
  // The expected zooms are for this distance between hurtbox centres. Moving a position gives it
  // only if both hurtboxes sit equally high on their fighters, so the test stops here otherwise.
  ASSERT_EQ(p1->get_hurtbox_center().y - p2->get_hurtbox_center().y, c.apart);
  view.camera_zoom = c.camera_zoom;
  view.render_frame(true);
  EXPECT_DOUBLE_EQ(view.camera().zoom, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Heights, FighterHeightZoomTest,
                         ::testing::Values(HeightCase{420, 1.0, 2.0}, HeightCase{420, 0.5, 1.0},
                                           HeightCase{210, 1.0, 1.0}));

TEST_F(ZoomTest, DragPansOnlyWhileAllowedAndStopsTheFollow) {
  bool allowed = false;
  // Captured by reference, so the same callback refuses the first move and permits the second.
  view_.pan_allowed = [&allowed] { return allowed; };
  const engine::Vector2 start = view_.camera().position;
  view_.press_pointer({300.0, 200.0});
  view_.move_pointer({310.0, 200.0}, {10.0, 0.0});
  EXPECT_EQ(view_.camera().position, start);
  EXPECT_TRUE(view_.snapping_camera);
  allowed = true;
  view_.move_pointer({320.0, 200.0}, {10.0, 0.0});
  // The camera moves against the pointer, so the stage seems to be dragged along: 10 to the right
  // takes the camera 10 to the left.
  EXPECT_DOUBLE_EQ(view_.camera().position.x, start.x - 10.0);
  EXPECT_FALSE(view_.snapping_camera);
  // The view stays where the player left it until the match runs on.
  view_.follow();
  EXPECT_DOUBLE_EQ(view_.camera().position.x, start.x - 10.0);
  view_.release_pointer();
  EXPECT_FALSE(view_.mouse_pressed);
}

TEST_F(ZoomTest, ScreenAndWorldPointsMapBothWays) {
  view_.camera_zoom = 0.5;
  // The zoom has to reach the camera through a rendered frame before points are mapped; a zoom
  // other than 1.0 makes a missing scale in either direction show.
  view_.render_frame(true);
  const engine::Vector2 world = view_.screen_to_world({100.0, 50.0});
  const engine::Vector2 back = view_.world_to_screen(world);
  EXPECT_NEAR(back.x, 100.0, 1e-9);
  EXPECT_NEAR(back.y, 50.0, 1e-9);
  EXPECT_NEAR(view_.screen_to_world({320.0, 180.0}).x, view_.view_origin().x, 1e-9);
}

// ---- Screenshake ----

struct BumpCase {
  std::int64_t playback_speed_mod;
  double expected_duration;
};

class CameraBumpTest : public ::testing::TestWithParam<BumpCase> {};

// A fall of 0.2 seconds becomes 0.3 at normal speed, and the playback factor stretches it further.
// The peak does not grow in proportion: 100 gives 75 here, while small bumps of 2 and 4 give 3 and
// 6 in a later test.
TEST_P(CameraBumpTest, PeakAndFallFollowTheModifiersAndThePlaybackSpeed) {
  QTemporaryDir dir;
  Global global(std::filesystem::path(dir.path().toStdString()));
  global.playback_speed_mod = GetParam().playback_speed_mod;
  GoodCamera camera;
  camera.bump({1.0, 0.0}, 100.0, 0.2, global.get_playback_speed_factor());
  ASSERT_EQ(camera.offsets().size(), 1u);
  EXPECT_DOUBLE_EQ(camera.offsets()[0].peak, 75.0);
  EXPECT_NEAR(camera.offsets()[0].duration, GetParam().expected_duration, 1e-12);
  camera.advance(GoodCamera::RISE_SECONDS);
  camera.tick();
  EXPECT_NEAR(camera.offset.x, 75.0, 1e-9);
  EXPECT_DOUBLE_EQ(camera.offset.y, 0.0);
  // The fall is counted from the end of the rise. One millisecond before its end the shake is
  // still listed, and the next two milliseconds carry it past.
  camera.advance(GetParam().expected_duration - 0.001);
  EXPECT_EQ(camera.offsets().size(), 1u);
  camera.advance(0.002);
  EXPECT_TRUE(camera.offsets().empty());
  camera.tick();
  EXPECT_EQ(camera.offset, engine::Vector2{});
}

INSTANTIATE_TEST_SUITE_P(PlaybackSpeeds, CameraBumpTest,
                         ::testing::Values(BumpCase{1, 0.3}, BumpCase{2, 0.6}, BumpCase{-1, 0.4}));

class CountingHooks : public CameraHooks {
 public:
  int shakes = 0;
  void screenshake(engine::Vector2, double, double) override { ++shakes; }
};

// The flag has to stop both kinds of bump before the hook is called. The last bump, with the flag
// off, shows that the hook was connected all along.
TEST(GoodCameraTest, AGhostCameraIgnoresBumpsAndCallsNoHook) {
  GoodCamera camera;
  CountingHooks hooks;
  camera.hooks = &hooks;
  camera.is_ghost = true;
  camera.bump({0.0, 1.0}, 10.0, 0.5);
  camera.bump_at_location({}, {0.0, 0.0}, 5.0);
  EXPECT_TRUE(camera.offsets().empty());
  EXPECT_EQ(hooks.shakes, 0);
  camera.is_ghost = false;
  camera.bump();
  EXPECT_EQ(hooks.shakes, 1);
}

TEST(GoodCameraTest, DefaultBumpIsARandomShakeOfThreeOverAShortFall) {
  GoodCamera camera;
  camera.bump();
  ASSERT_EQ(camera.offsets().size(), 1u);
  EXPECT_TRUE(camera.offsets()[0].random);
  EXPECT_DOUBLE_EQ(camera.offsets()[0].peak, 3.0);
  EXPECT_NEAR(camera.offsets()[0].duration, 0.15, 1e-12);
  camera.advance(GoodCamera::RISE_SECONDS);
  camera.tick();
  // The direction is random, so only the length of the offset can be checked.
  EXPECT_NEAR(std::hypot(camera.offset.x, camera.offset.y), 3.0, 1e-9);
}

TEST(GoodCameraTest, ShakesAddUpAndAResetLeavesTheViewStill) {
  GoodCamera camera;
  // The two bumps lie on different axes, so each one's share of the sum can be read separately.
  camera.bump({1.0, 0.0}, 2.0, 1.0);
  camera.bump({0.0, 1.0}, 4.0, 1.0);
  camera.advance(GoodCamera::RISE_SECONDS);
  camera.tick();
  EXPECT_NEAR(camera.offset.x, 3.0, 1e-9);
  EXPECT_NEAR(camera.offset.y, 6.0, 1e-9);
  camera.reset_shake();
  camera.tick();
  EXPECT_EQ(camera.offset, engine::Vector2{});
}

TEST(GoodCameraTest, ShakeAtADistanceFallsOffWithPower) {
  GoodCamera camera;
  camera.bump_at_location({1.0, 0.0}, {700.0, 0.0}, 2.0, 0.1, 1400.0, 4.0);
  ASSERT_EQ(camera.offsets().size(), 1u);
  // 700 is half of the 1400 range, and 0.5 to the power 4 is 0.0625; times the strength of 2 that
  // is 0.125, before the modifier.
  EXPECT_NEAR(camera.offsets()[0].peak, 0.125 * GoodCamera::SCREENSHAKE_MODIFIER, 1e-12);
}

// Each tick keeps 0.15 of the old speed and adds 0.85 of the distance just moved: 10 gives 8.5,
// then standing still leaves 1.275. The direction goes half way to its new value each time, 0 to
// 0.5 and then 0.25.
TEST(GoodCameraTest, MotionMeasureDecaysWhenTheCameraStands) {
  GoodCamera camera;
  camera.position = {10.0, 0.0};
  camera.tick();
  EXPECT_NEAR(camera.current_speed, 8.5, 1e-12);
  EXPECT_NEAR(camera.current_direction.x, 0.5, 1e-12);
  camera.tick();
  EXPECT_NEAR(camera.current_speed, 8.5 * 0.15, 1e-12);
  EXPECT_NEAR(camera.current_direction.x, 0.25, 1e-12);
}

}  // namespace
}  // namespace app::test
