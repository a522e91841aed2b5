// The speed lines: intensity smoothing and its frame-rate independence, the sustained timer, and when
// anything is drawn at all.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/view/SpeedLines.h"

namespace app {
namespace {

constexpr double FRAME_60 = 1.0 / 60.0;

// Fed the same speed for n frames of dt.
void feed(SpeedLines& lines, double speed, int n, double dt = FRAME_60) {
  for (int i = 0; i < n; ++i) {
    lines.set_frame_length(dt);
    lines.set_speed(speed);
  }
}

int draw(SpeedLines& lines) {
  QImage image(640, 360, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  lines.draw(painter);
  return lines.lines_drawn();
}

TEST(SpeedLinesTest, ACameraAtRestSettlesLowAndDrawsNothing) {
  SpeedLines lines;
  lines.on = true;
  feed(lines, 0.0, 60);
  EXPECT_NEAR(lines.smoothed_target(), 0.05, 1e-9);
  EXPECT_NEAR(lines.intensity(), 0.0025, 1e-9);
  EXPECT_FALSE(lines.draws());
  EXPECT_EQ(draw(lines), 0);
}

TEST(SpeedLinesTest, OneFrameAtFullSpeedFromRest) {
  SpeedLines lines;
  lines.on = true;
  feed(lines, 0.0, 60);
  lines.set_direction({1.0, 0.0});
  feed(lines, 16.0, 1);
  EXPECT_NEAR(lines.smoothed_target(), 0.9525, 1e-9);
  EXPECT_NEAR(lines.intensity(), 0.9525 * 0.9525, 1e-9);
  EXPECT_EQ(lines.direction(), (engine::Vector2{-1.0, 0.0}));
  // Away from both fighters the lines show.
  lines.set_player_anchors({-2000.0, -2000.0}, {-2000.0, -2000.0});
  EXPECT_GT(draw(lines), 0);
}

TEST(SpeedLinesTest, SustainedMotionReachesFullBrightnessAfterThreeFrames) {
  SpeedLines lines;
  feed(lines, 8.0, 2);
  EXPECT_LT(lines.sustained_above(), SpeedLines::SUSTAINED_TIME_THRESHOLD - 1e-9);
  feed(lines, 8.0, 1);
  EXPECT_NEAR(lines.sustained_above(), 0.05, 1e-9);
  feed(lines, 8.0, 100);
  EXPECT_NEAR(lines.sustained_above(), 0.1, 1e-9);  // capped at twice the threshold
  feed(lines, 6.4, 1);                              // a target of 0.4 lets it fall
  EXPECT_NEAR(lines.sustained_above(), 0.1 - FRAME_60, 1e-9);
}

TEST(SpeedLinesTest, SmoothingDependsOnTheFrameLength) {
  EXPECT_NEAR(SpeedLines::smoothing_weight(1.0 / 60.0), 0.95, 1e-12);
  EXPECT_NEAR(SpeedLines::smoothing_weight(1.0 / 30.0), 0.9975, 1e-12);
}

struct OffCase {
  const char* name;
  bool on;
  bool enabled;
};

class SpeedLinesOffTest : public ::testing::TestWithParam<OffCase> {};

TEST_P(SpeedLinesOffTest, NothingIsDrawnWhateverTheIntensity) {
  SpeedLines lines;
  lines.on = GetParam().on;
  lines.enabled = GetParam().enabled;
  lines.set_direction({1.0, 0.0});
  lines.set_player_anchors({-2000.0, -2000.0}, {-2000.0, -2000.0});
  feed(lines, 32.0, 10);
  EXPECT_GT(lines.intensity(), 0.9);
  EXPECT_EQ(draw(lines), 0) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeedLinesOffTest,
                         ::testing::Values(OffCase{"an open turn or a freeze", false, true},
                                           OffCase{"the option off", true, false}));

TEST(SpeedLinesTest, PositionsWrapIntoTheScreen) {
  EXPECT_EQ(SpeedLines::wrap({-10.0, 370.0}), (engine::Vector2{630.0, 10.0}));
  EXPECT_EQ(SpeedLines::wrap({1290.0, -360.0}), (engine::Vector2{10.0, 0.0}));
}

TEST(SpeedLinesTest, FadeIsZeroOnAFighterAndFullAtOneRadius) {
  EXPECT_DOUBLE_EQ(SpeedLines::ease(0.0, 0.6), 0.0);
  EXPECT_DOUBLE_EQ(SpeedLines::ease(1.0, 0.6), 1.0);
  EXPECT_DOUBLE_EQ(SpeedLines::ease(3.0, 2.0), 1.0);
  EXPECT_DOUBLE_EQ(SpeedLines::ease(0.5, 2.0), 0.25);
  EXPECT_DOUBLE_EQ(SpeedLines::ease(0.5, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(SpeedLines::ease(0.25, -2.0), 0.125);
}

// The widget's paint once the lines have stopped draws nothing and counts no lines: the scene repaints
// the lines while any were drawn, so a stale count would repaint them every frame for ever.
TEST(SpeedLinesTest, APaintAfterTheLinesStopCountsNone) {
  SpeedLines lines;
  lines.resize(640, 360);
  lines.on = true;
  lines.set_direction({1.0, 0.0});
  feed(lines, 16.0, 3);
  lines.set_player_anchors({-2000.0, -2000.0}, {-2000.0, -2000.0});
  QImage black(640, 360, QImage::Format_ARGB32_Premultiplied);
  black.fill(Qt::black);
  QImage image = black;
  lines.render(&image);
  ASSERT_GT(lines.lines_drawn(), 0);
  EXPECT_NE(image, black) << "the lines showed";
  lines.on = false;
  QImage after = black;
  lines.render(&after);
  EXPECT_EQ(lines.lines_drawn(), 0);
  EXPECT_EQ(after, black);
}

}  // namespace
}  // namespace app
