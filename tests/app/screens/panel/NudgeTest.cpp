// Keyboard nudging and the nudge window: the sticky snap on a radius-100 plot with 8 snap angles
// and a snap circle, the nudge keys on a hovered plot or slider (desktop steps whatever the step
// fields say), the typed entry of plots and sliders, the step fields, and the target choice.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <numbers>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/screens/panel/CountOption.h"
#include "app/screens/panel/NudgeWindow.h"
#include "app/screens/panel/XYPlot.h"

namespace app {
namespace {

constexpr double PI = std::numbers::pi;

double angle_of(QPointF p) { return std::atan2(p.y(), p.x()); }
double length_of(QPointF p) { return std::hypot(p.x(), p.y()); }

NudgeWindow::SnapZones radius_100(double snap_radius = 0.0) {
  NudgeWindow::SnapZones z;
  z.snap_angles = 8;
  z.snap_radius = snap_radius;
  z.panel_radius = 100.0;
  return z;
}

// One nudge as the keyboard makes it on the desktop: 1% of the radius in a direction.
QPointF nudged(QPointF from, QPointF direction) { return from + direction * 0.01 * 100.0; }

// ---- Sticky snap ----

TEST(StickySnapTest, AngleZonesOfARadius100PlotWith8Angles) {
  const QPointF top(0, -100);
  struct Case {
    const char* what;
    QPointF current;
    QPointF direction;
    double angle;
  };
  const Case cases[] = {
      {"left from the top leaves the zone to the left", top, {-1, 0}, -PI / 2 - 0.101},
      {"right from the top leaves it to the right", top, {1, 0}, -PI / 2 + 0.101},
      {"up from the top keeps the snapped angle", top, {0, -1}, -PI / 2},
      {"0.05 rad off, a turning nudge leaves on its side",
       QPointF(std::cos(0.05), std::sin(0.05)) * 80.0,
       {0, 1},
       0.101},
      {"0.12 rad off, a nudge landing within 0.1 rad snaps to the centre",
       QPointF(std::cos(0.12), std::sin(0.12)) * 80.0,
       {0, -2},
       0.0},
  };
  for (const Case& c : cases) {
    const QPointF out = NudgeWindow::xy_sticky_snap(radius_100(), c.current, nudged(c.current, c.direction));
    EXPECT_NEAR(angle_of(out), c.angle, 1e-9) << c.what;
  }
}

TEST(StickySnapTest, TheSnapCircleIsLeftOrEnteredAlongTheMotion) {
  const auto z = radius_100(0.5);
  struct Case {
    QPointF current;
    QPointF direction;
    double radius;
  };
  const Case cases[] = {
      {{50, 0}, {1, 0}, 60.1},   // inside the zone, moving out: just past its outer edge
      {{50, 0}, {-1, 0}, 39.9},  // and past its inner edge
      {{61, 0}, {-1, 0}, 60.0},  // 60 is not within 10 of 50: no snap yet
      {{60, 0}, {-1, 0}, 50.0},  // the next nudge enters the zone and lands on its centre
  };
  for (const Case& c : cases) {
    const QPointF out = NudgeWindow::xy_sticky_snap(z, c.current, nudged(c.current, c.direction));
    EXPECT_NEAR(length_of(out), c.radius, 1e-9) << c.current.x() << " " << c.direction.x();
    EXPECT_NEAR(out.y(), 0.0, 1e-9);
  }
}

TEST(StickySnapTest, TinyProposalsGoToTheCentreAndLongOnesToTheRim) {
  EXPECT_EQ(NudgeWindow::xy_sticky_snap(radius_100(), {0, -100}, {0.0005, 0}), QPointF(0, 0));
  const QPointF out = NudgeWindow::xy_sticky_snap(radius_100(), {70, 0}, {150, 1});
  EXPECT_NEAR(length_of(out), 100.0, 1e-9);
}

TEST(StickySnapTest, ZonesFollowTheSectorCentreWhenAligned) {
  NudgeWindow::SnapZones z = radius_100();
  z.limit_angle = true;
  z.limit_center = 0.3;
  const QPointF at_centre = QPointF(std::cos(0.3), std::sin(0.3)) * 80.0;
  const QPointF radial = NudgeWindow::xy_sticky_snap(z, at_centre, at_centre * 1.01);
  EXPECT_NEAR(angle_of(radial), 0.3, 1e-9);
  z.snap_align_to_limit_center = false;
  // Unaligned, 0.3 rad is no zone: a nudge that lands near 0 rad snaps there instead.
  const QPointF near_axis = QPointF(std::cos(0.15), std::sin(0.15)) * 80.0;
  EXPECT_NEAR(angle_of(NudgeWindow::xy_sticky_snap(z, near_axis, near_axis + QPointF(0, -6))), 0.0, 1e-9);
}

// ---- The window and the keys ----

class NudgeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(std::filesystem::path(dir_.path().toStdString()));
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    host_.resize(400, 200);
    plot_ = new XYPlot("Aim", XYPlot::Settings{}, &host_);
    plot_->move(10, 10);
    count_ = new CountOption("Shots", 0, 5, 2, &host_);
    count_->move(120, 10);
    count_->resize(80, 40);
    window_ = new NudgeWindow(&host_);
    window_->move(250, 10);
    window_->set_panels({&host_});
    host_.show();
    count_->frame_with_mouse(false);  // the starting value's announcement
  }
  bool key(Qt::Key k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    return window_->handle_key_nudge(&press, *hotkeys_);
  }
  QPointF point() const { return plot_->value_float(); }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Hotkeys> hotkeys_;
  QWidget host_;
  XYPlot* plot_ = nullptr;
  CountOption* count_ = nullptr;
  NudgeWindow* window_ = nullptr;
};

TEST_F(NudgeWindowTest, NudgeKeysStepTheHoveredPlotByOnePercentOnTheDesktop) {
  plot_->update_value({0, 0});
  EXPECT_FALSE(key(Qt::Key_Right)) << "nothing hovered";
  hotkeys_->hovered_xy_plot = plot_;
  // The window's step fields act only on the touch layout.
  window_->on_nudge_multiplier_changed("0.2");
  QSignalSpy changed(plot_, &DataWidget::data_changed);
  const double r = plot_->radius();
  EXPECT_TRUE(key(Qt::Key_Down));
  EXPECT_NEAR(point().y(), 0.01 * r, 1e-9);
  EXPECT_NEAR(point().x(), 0.0, 1e-9);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_DOUBLE_EQ(window_->nudge_xy_step(), NudgeWindow::DEFAULT_XY_STEP);
  EXPECT_FALSE(key(Qt::Key_A)) << "not a nudge key";
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(NudgeWindowTest, AHoveredSliderWinsOverAHoveredPlot) {
  hotkeys_->hovered_xy_plot = plot_;
  hotkeys_->hovered_horiz_slider = count_;
  const QPointF before = point();
  QSignalSpy changed(count_, &DataWidget::data_changed);
  EXPECT_TRUE(key(Qt::Key_Up));
  EXPECT_EQ(count_->get_value(), 3);
  EXPECT_TRUE(key(Qt::Key_Left));
  EXPECT_EQ(count_->get_value(), 2);
  EXPECT_EQ(point(), before);
  // Each step announced once, by the nudge: the widget's own pending change is cleared.
  count_->frame_with_mouse(false);
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(NudgeWindowTest, TypedEntryForAPlot) {
  window_->set_nudge_target(plot_);
  const double r = plot_->radius();
  struct Case {
    const char* text;
    QPointF point;
  };
  const Case cases[] = {
      {"2 0", {r, 0}},        // shortened to the rim
      {"0.3", {0.3 * r, 0}},  // y defaults to 0
      {"0,-0.5", {0, -0.5 * r}},
      {"0.5x0.5", {0.5 * r, 0.5 * r}},
  };
  for (const Case& c : cases) {
    window_->input()->setText(c.text);
    window_->on_nudge_input_submitted(window_->input()->text());
    EXPECT_NEAR(point().x(), c.point.x(), 1e-9) << c.text;
    EXPECT_NEAR(point().y(), c.point.y(), 1e-9) << c.text;
    EXPECT_EQ(window_->input()->text(), NudgeWindow::nudge_value_text(plot_)) << c.text;
  }
  EXPECT_EQ(window_->input()->text(), "0.50 0.50");
  // Upper-case X joins the numbers into one piece that is no number: nothing changes.
  const QPointF before = point();
  window_->on_nudge_input_submitted("0.5X0.3");
  EXPECT_EQ(point(), before);
}

TEST_F(NudgeWindowTest, TypedEntryForASliderIsClampedAndAnnouncedOnce) {
  window_->set_nudge_target(count_);
  QSignalSpy changed(count_, &DataWidget::data_changed);
  window_->on_nudge_input_submitted("9");
  EXPECT_EQ(count_->get_value(), 5);
  EXPECT_EQ(window_->input()->text(), "5");
  window_->on_nudge_input_submitted("5");  // the current value
  count_->frame_with_mouse(false);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(NudgeWindowTest, StepFields) {
  window_->adjust_nudge_window(true);
  struct Case {
    const char* text;
    double step;
  };
  const Case cases[] = {{"0.05", 0.05}, {"0", 0.01}, {"0.2", 0.2}, {"-1", 0.01}, {"abc", 0.01}};
  for (const Case& c : cases) {
    window_->on_nudge_multiplier_changed(c.text);
    EXPECT_DOUBLE_EQ(window_->nudge_xy_step(), c.step) << c.text;
  }
  window_->on_nudge_multiplier_changed("0.1");
  window_->on_nudge_multiplier_changed("letters");
  EXPECT_DOUBLE_EQ(window_->nudge_xy_step(), 0.1);
  window_->on_nudge_slider_mult_changed("2");
  window_->set_nudge_target(count_);
  window_->apply_nudge({1, 0});
  EXPECT_EQ(count_->get_value(), 4);
  // On the desktop the arrows step by the defaults.
  window_->adjust_nudge_window(false);
  window_->set_nudge_target(count_);
  window_->apply_nudge({-1, 0});
  EXPECT_EQ(count_->get_value(), 3);
}

TEST_F(NudgeWindowTest, WithoutATargetNothingHappens) {
  window_->on_arrows_button_pressed();
  ASSERT_TRUE(window_->nudge_window_visible());
  EXPECT_EQ(window_->target_label()->text(), "No target");
  EXPECT_TRUE(window_->input()->text().isEmpty());
  EXPECT_TRUE(window_->multiplier_row()->isHidden());
  EXPECT_TRUE(window_->slider_mult_row()->isHidden());
  const QPointF before = point();
  window_->apply_nudge({1, 0});
  window_->on_nudge_input_submitted("0.5 0.5");
  EXPECT_EQ(point(), before);
}

TEST_F(NudgeWindowTest, APressChoosesTheControlUnderItAndEmptySpaceKeepsIt) {
  window_->on_arrows_button_pressed();
  window_->on_press(plot_->mapToGlobal(QPoint(20, 30)));
  EXPECT_EQ(window_->nudge_target(), plot_);
  window_->update_nudge_window_target();
  EXPECT_EQ(window_->target_label()->text(), "Aim");
  EXPECT_FALSE(window_->multiplier_row()->isHidden());
  EXPECT_TRUE(window_->slider_mult_row()->isHidden());
  window_->on_press(host_.mapToGlobal(QPoint(5, 190)));
  EXPECT_EQ(window_->nudge_target(), plot_);
  window_->on_press(count_->mapToGlobal(QPoint(5, 5)));
  EXPECT_EQ(window_->nudge_target(), count_);
  // The field follows the target's own changes.
  window_->update_nudge_window_target();
  count_->set_value(1);
  count_->frame_with_mouse(false);
  EXPECT_EQ(window_->input()->text(), "1");
  // A press on the window itself chooses nothing.
  window_->on_press(window_->mapToGlobal(QPoint(2, 2)));
  EXPECT_EQ(window_->nudge_target(), count_);
}

TEST(NudgeNumbersTest, ParseNumbers) {
  struct Case {
    const char* text;
    std::vector<double> numbers;
  };
  const Case cases[] = {
      {"0.5,-0.25", {0.5, -0.25}},
      {"0.5, -0.25", {0.5, -0.25}},
      {"0.5 -0.25", {0.5, -0.25}},
      {"0.5x-0.25", {0.5, -0.25}},
      {"0.5X0.3", {}},
      {"a 3 b", {3.0}},
      {"1e2", {100.0}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(NudgeWindow::parse_numbers(c.text), c.numbers) << c.text;
}

}  // namespace
}  // namespace app
