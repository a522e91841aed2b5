// The rules of the data panels' widgets: the eight-way selector's facing flip, fallbacks and
// set_dir_from_data; the vector plot's placement (radius, snap angles, snap circle, sectors, lengths),
// its quick-cast periods and emissions; the semicircle plot; the count option's one announcement.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/screens/panel/CountOption.h"
#include "app/screens/panel/EightWay.h"
#include "app/screens/panel/SemicirclePlot.h"
#include "app/screens/panel/XYPlot.h"

namespace app {
namespace {

// Drives the panel widgets through their own methods and checks two things: the value a widget
// gives, and how often it announces one. Placement is tested on static functions that take
// settings, a radius and a pointer, so no widget or mouse is needed there. Announcements are
// counted by a QSignalSpy on data_changed, which sees nothing emitted before it was made, so where
// it is created decides what counts. Directions and points travel as {x, y} dictionaries with y
// growing downward, which makes N (0, -1).
constexpr double PI = std::numbers::pi;

// Sets one bit per name, at the position index_of gives, so the order of the names is lost: {"W",
// "N"} and {"N", "W"} make the same flags. The result of index_of is dereferenced unchecked, so
// pass only names the selector knows.
std::uint16_t flags_of(const std::vector<const char*>& dirs) {
  std::uint16_t flags = 0;
  for (const char* d : dirs) flags = static_cast<std::uint16_t>(flags | (1u << *EightWay::index_of(d)));
  return flags;
}

// The arguments are 64-bit integers because the tests compare whole Variants, not numbers.
engine::Variant xy(std::int64_t x, std::int64_t y) { return engine::Dictionary{{"x", x}, {"y", y}}; }

// ---- Eight-way selector ----

TEST(EightWayTest, StartsOnTheFirstEnabledDirectionInPrecedenceOrder) {
  struct Case {
    std::vector<const char*> enabled;
    const char* start;
  };
  // The lists are deliberately out of order: {"W", "N"} starts on N, so the choice comes from the
  // selector's precedence and not from the order of the caller's list.
  for (const Case& c : std::vector<Case>{
           {{"Neutral", "E", "W"}, "Neutral"}, {{"E", "W", "N"}, "E"}, {{"SW"}, "SW"}, {{"W", "N"}, "N"}}) {
    EightWay way("Direction", flags_of(c.enabled));
    EXPECT_EQ(way.get_dir_name(), c.start);
  }
}

TEST(EightWayTest, FacingFlipMirrorsFlagsAndSelectionSilently) {
  QWidget window;
  // The window is the parent and deletes the selector, hence a bare new with no delete.
  EightWay& way = *new EightWay("Direction", flags_of({"E", "NE", "SE"}), &window);
  window.show();
  ASSERT_EQ(way.get_dir_name(), "E");
  QSignalSpy changed(&way, &DataWidget::data_changed);
  way.set_facing(-1);
  EXPECT_EQ(way.get_dir_name(), "W");
  // get_dir answers relative to the facing and get_dir_name in absolute terms. After the flip the
  // selected button is W, which is still "E", forward, to a fighter facing left, while get_data
  // follows the absolute name.
  EXPECT_EQ(*way.get_dir(), "E");  // still forward
  EXPECT_EQ(way.get_data(), xy(-1, 0));
  for (const char* d : {"W", "NW", "SW"}) EXPECT_TRUE(way.get_button(d)->isEnabled()) << d;
  for (const char* d : {"E", "NE", "SE"}) EXPECT_FALSE(way.get_button(d)->isEnabled()) << d;
  EXPECT_EQ(changed.count(), 0);
}

TEST(EightWayTest, WithoutConsideringFacingAFlipChangesNothing) {
  EightWay way("Direction", flags_of({"E", "W"}));
  // Must come before set_facing, since the flag is what keeps that call from mirroring the buttons
  // and the selection.
  way.consider_facing = false;
  way.set_facing(-1);
  way.set_dir("E");
  EXPECT_EQ(way.get_dir_name(), "E");
  EXPECT_TRUE(way.get_button("E")->isEnabled());
}

TEST(EightWayTest, SetDirFallsBackFromDisabledDirections) {
  struct Case {
    std::vector<const char*> enabled;
    int facing;
    const char* asked;
    const char* selected;
  };
  // Right-facing, NW disabled, Neutral disabled, W enabled: "W" (the left order).
  // N disabled: the right order on a right-facing selector, the left one on a left-facing one.
  for (const Case& c : std::vector<Case>{
           {{"W", "E", "S"}, 1, "NW", "W"}, {{"W", "E"}, 1, "N", "E"}, {{"W", "E"}, -1, "N", "W"}}) {
    EightWay way("Direction", flags_of(c.enabled));
    // Flags describe the selector facing right; turning mirrors them, so re-enable the same buttons.
    if (c.facing < 0) way.set_facing(-1);
    // The asked direction is disabled in each case, so the result shows the fallback. NW goes to W
    // even though the selector faces right and E is enabled too; N has no such neighbour here and
    // goes to the side the selector faces.
    way.set_dir(c.asked);
    EXPECT_EQ(way.get_dir_name(), c.selected) << c.asked;
  }
}

TEST(EightWayTest, SetDirToTheSelectionOrAnUnknownNameEmitsNothing) {
  EightWay way("Direction", flags_of({"E", "W"}));
  QSignalSpy changed(&way, &DataWidget::data_changed);
  way.set_dir("E");
  // An unknown name is ignored: the selection stays on E, which is why the later move to W counts
  // as one change.
  way.set_dir("Sideways");
  EXPECT_EQ(changed.count(), 0);
  way.set_dir("W");
  EXPECT_EQ(changed.count(), 1);
  // With false as its second argument the call moves the selection back to E but announces
  // nothing, so the count stays at 1.
  way.set_sensible_default("E", false);
  EXPECT_EQ(way.get_dir_name(), "E");
  EXPECT_EQ(changed.count(), 1);
}

TEST(EightWayTest, SetDirFromDataFollowsTheSigns) {
  struct Case {
    engine::Variant data;
    const char* selected;
  };
  // Only the sign of each axis matters, not its size: (-2, 7) has negative x, which is W, and
  // positive y, which is S, so it selects SW just as (-1, 1) would.
  for (const Case& c : std::vector<Case>{{xy(5, -3), "NE"},
                                         {xy(0, -1), "N"},
                                         {xy(0, 0), "Neutral"},
                                         {xy(-2, 7), "SW"},
                                         {xy(-1, 0), "W"},
                                         {xy(0, 9), "S"},
                                         {xy(4, 4), "SE"}}) {
    EightWay way("Direction");
    way.set_facing(-1);  // absolute: the facing does not matter
    way.set_dir_from_data(c.data);
    EXPECT_EQ(way.get_dir_name(), c.selected);
  }
}

TEST(EightWayTest, EveryDirectionDisabledAnswersNoDirection) {
  EightWay way("Direction", 0);
  // With no button to select, the data is the plain string "Neutral", not an {x, y} dictionary, so
  // a reader of get_data must be ready for both shapes.
  EXPECT_EQ(way.get_data(), engine::Variant("Neutral"));
  EXPECT_FALSE(way.get_dir().has_value());
  EXPECT_EQ(way.get_dir_name(), "");
  QSignalSpy changed(&way, &DataWidget::data_changed);
  // None of these calls may revive a selection or announce one: there is no enabled direction to
  // fall back to.
  way.set_dir("E");
  way.set_sensible_default("W");
  way.set_facing(-1);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(way.get_data(), engine::Variant("Neutral"));
}

TEST(EightWayTest, HiddenSelectionReadsNeutralUnlessForcedOff) {
  QWidget window;
  EightWay* way = new EightWay("Direction", flags_of({"E", "N"}), &window);
  window.show();
  way->set_dir("N");
  EXPECT_EQ(way->get_data(), xy(0, -1));
  // Hiding the row that holds N leaves the selection itself alone; only the reading turns to (0,
  // 0). Clearing force_neutral_when_invisible brings (0, -1) back without another set_dir.
  way->findChild<QWidget*>("Top")->hide();
  EXPECT_EQ(way->get_data(), xy(0, 0));
  way->force_neutral_when_invisible = false;
  EXPECT_EQ(way->get_data(), xy(0, -1));
}

// ---- Vector plot ----

QPointF at(double degrees, double len) {
  // Polar to plot coordinates. As y grows downward, positive angles turn clockwise on the screen:
  // at(90, 10) lies straight below the centre.
  return {std::cos(degrees * PI / 180.0) * len, std::sin(degrees * PI / 180.0) * len};
}

// The inverse of at, in the range -180 to 180, so expected angles must be written in that range:
// 195 degrees would read as -165. The centre itself reads as 0.
double degrees_of(QPointF p) { return std::atan2(p.y(), p.x()) * 180.0 / PI; }

TEST(XYPlotTest, PercentOfTheRadiusRoundedHalfAwayFromZero) {
  XYPlot::Settings s;
  // Without this, small offsets near an axis or the snap circle could be moved before the rounding
  // is seen.
  s.snap = false;
  const double r = XYPlot::panel_radius(XYPlot::PanelType::Full);
  // The table below depends on this radius. A pointer at 12.5 is 12.5 / 25 = 50 percent; one at 40
  // is held to the rim and gives 100; 0.125 is exactly half a percent and rounds to 1, its
  // negative to -1, while 0.1 is 0.4 percent and rounds to 0.
  ASSERT_EQ(r, 25.0);
  struct Case {
    QPointF pointer;
    std::int64_t x, y;
  };
  for (const Case& c : std::vector<Case>{{{12.5, 0}, 50, 0},
                                         {{40, 0}, 100, 0},
                                         {{0, -12.5}, 0, -50},
                                         {{0.1, 0}, 0, 0},
                                         {{0.125, 0}, 1, 0},
                                         {{-0.125, 0}, -1, 0}}) {
    const QPointF p = XYPlot::place(s, 1, r, c.pointer, true);
    EXPECT_EQ(engine::Variant(XYPlot::percent(p, r)), xy(c.x, c.y)) << c.pointer.x() << "," << c.pointer.y();
  }
}

TEST(XYPlotTest, PlacementRules) {
  struct Case {
    const char* what;
    XYPlot::Settings s;
    int facing;
    QPointF in;
    double degrees;  // expected angle
    double length;   // expected length in radii
  };
  // Default settings, where snapping to angles is on. The two cases bracket its tolerance between
  // 0.09 and 0.11 rad, and the length of 10 / 25 = 0.4 is kept when the angle snaps.
  XYPlot::Settings snap8;
  // Zero snap angles leaves the circle as the one thing to snap to. The pointer is caught at 0.08
  // radii from it (0.42 against 0.5) but not at 0.11, and its angle is untouched.
  XYPlot::Settings circle;
  circle.snap_angles = 0;
  circle.snap_radius = 0.5;
  // The default sector is centred on 0 and reaches 45 degrees to each side. An angle of 180 is
  // equally far from both edges, and the tie goes to the positive one.
  XYPlot::Settings sector;
  sector.snap = false;
  sector.limit_angle = true;
  // Adds the opposite sector, from 135 to 225 degrees. An angle of 120 is 15 from its edge and 75
  // from the first sector's, so it goes to 135.
  XYPlot::Settings mirrored = sector;
  mirrored.limit_symmetrical = true;
  // Facing left mirrors the centre from 30 to 180 - 30 = 150, giving edges at 105 and 195. From 0
  // the nearer one is 105.
  XYPlot::Settings turned = sector;
  turned.limit_center_degrees = 30;
  // A point on the centre has no angle of its own to stretch to the rim, so it takes the sector's
  // centre.
  XYPlot::Settings max = sector;
  max.always_max = true;
  XYPlot::Settings shortest;
  shortest.snap = false;
  shortest.min_length = 0.3;
  const double r = 25.0;
  for (const Case& c : std::vector<Case>{
           {"0.09 rad below the axis snaps onto it", snap8, 1, at(0.09 * 180 / PI, 10), 0, 0.4},
           {"0.11 rad stays", snap8, 1, at(0.11 * 180 / PI, 10), 0.11 * 180 / PI, 0.4},
           {"0.42 R moves to the snap circle", circle, 1, at(20, 0.42 * r), 20, 0.5},
           {"0.39 R stays", circle, 1, at(20, 0.39 * r), 20, 0.39},
           {"down-left turns to the sector edge", sector, 1, at(100, 10), 45, 0.4},
           {"straight opposite goes to centre + half", sector, 1, at(180, 10), 45, 0.4},
           {"the mirrored sector is nearer", mirrored, 1, at(120, 10), 135, 0.4},
           {"facing left centres the sector at 150", turned, -1, at(150, 10), 150, 0.4},
           {"facing left, outside goes to the edge", turned, -1, at(0, 10), 105, 0.4},
           {"always max ends on the rim", max, 1, at(10, 5), 10, 1.0},
           {"a press on the centre takes the sector centre at full length", max, 1, QPointF(0, 0), 0, 1.0},
           {"too short is lengthened", shortest, 1, at(60, 0.1 * r), 60, 0.3},
       }) {
    const QPointF p = XYPlot::place(c.s, c.facing, r, c.in, true);
    EXPECT_NEAR(degrees_of(p), c.degrees, 1e-6) << c.what;
    EXPECT_NEAR(std::hypot(p.x(), p.y()) / r, c.length, 1e-6) << c.what;
  }
}

TEST(XYPlotTest, QuickCastPeriodFollowsTheGhostSpeed) {
  struct Case {
    double factor, period;
  };
  // The non-zero pairs fit 0.15 + 0.15 / factor: 0.25 gives 0.15 + 0.6 = 0.75. A factor of 0
  // cannot be divided by and gets the same period as 1.
  for (const Case& c : std::vector<Case>{{0.25, 0.75}, {0.5, 0.45}, {1, 0.3}, {2, 0.225}, {3, 0.2}, {0, 0.3}})
    EXPECT_NEAR(XYPlot::update_period(c.factor), c.period, 1e-9) << c.factor;
}

TEST(XYPlotTest, FacingFlipMirrorsThePointWithoutEmitting) {
  XYPlot::Settings s;
  s.snap = false;
  s.limit_angle = true;
  s.limit_center_degrees = 30;
  XYPlot plot("Arc", s);
  // Placed before the spy exists and inside the sector of -15 to 75 degrees. Its mirror image at
  // 150 is inside the mirrored sector too, so the flip alone explains the new angle.
  plot.update_value(at(30, 20));
  QSignalSpy changed(&plot, &DataWidget::data_changed);
  plot.set_facing(-1);
  EXPECT_NEAR(degrees_of(plot.value_float()), 150, 1e-6);
  EXPECT_EQ(changed.count(), 0);
}

TEST(XYPlotTest, DragEmissions) {
  XYPlot::Settings s;
  s.snap = false;
  QWidget window;
  auto* plot = new XYPlot("Arc", s, &window);
  window.show();
  // The press, drag and release methods take widget coordinates, while midpoint is relative to the
  // panel, so the caption's height is added.
  const QPointF centre = QPointF(0, 10) + plot->midpoint();  // below the caption
  QSignalSpy changed(plot, &DataWidget::data_changed);
  // Without quick cast nothing goes out until the release.
  plot->quick_cast = false;
  plot->press_at(centre + QPointF(10, 0));
  plot->drag_to(centre + QPointF(12.5, 0));
  EXPECT_EQ(changed.count(), 0);
  plot->release_at(centre + QPointF(12.5, 0));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(plot->get_data(), xy(50, 0));
  // A release on the value last announced announces nothing; a right click always does.
  plot->press_at(centre + QPointF(12.5, 0));
  plot->release_at(centre + QPointF(12.5, 0));
  EXPECT_EQ(changed.count(), 1);
  // Two in a row, because the second leaves the value as it was and must still be announced.
  plot->right_click();
  plot->right_click();
  EXPECT_EQ(changed.count(), 3);
  // Quick cast: the press announces, each period's time-out announces a changed value only.
  plot->quick_cast = true;
  plot->press_at(centre + QPointF(5, 0));
  EXPECT_EQ(changed.count(), 4);
  EXPECT_TRUE(plot->update_timer().isActive());
  // Called by hand, so the test need not wait: the real timer fires only from the event loop,
  // which does not run here. The press already announced 5 / 25 = 20 percent, so this time-out has
  // nothing new.
  plot->quick_cast_timeout();
  EXPECT_EQ(changed.count(), 4);
  plot->drag_to(centre + QPointF(7.5, 0));
  plot->quick_cast_timeout();
  EXPECT_EQ(changed.count(), 5);
  // The last time-out already announced this 30 percent, so the release adds nothing and just
  // stops the timer.
  plot->release_at(centre + QPointF(7.5, 0));
  EXPECT_EQ(changed.count(), 5);
  EXPECT_FALSE(plot->update_timer().isActive());
}

TEST(XYPlotTest, DoubleTapResetsAndTapsApartAreTwoDrags) {
  XYPlot::Settings s;
  s.snap = false;
  s.default_value = QPointF(0, -1);
  QWidget window;
  auto* plot = new XYPlot("Arc", s, &window);
  window.show();
  const QPointF centre = QPointF(0, 10) + plot->midpoint();
  plot->quick_cast = false;
  // The second argument is the time of the tap in seconds, given by the test so that the
  // double-tap limit can be checked without waiting.
  plot->tap_at(centre + QPointF(10, 0), 1.0);
  plot->release_at(centre + QPointF(10, 0));
  plot->tap_at(centre + QPointF(12, 0), 1.35);  // too late: a new drag
  EXPECT_TRUE(plot->dragging());
  plot->release_at(centre + QPointF(12, 0));
  QSignalSpy changed(plot, &DataWidget::data_changed);
  // Compared with the tap at 1.35, not with the first one. The reset happens on the press and
  // starts no drag, and it is announced although quick cast is off.
  plot->tap_at(centre + QPointF(12, 10), 1.6);  // 0.25 s and 10 px later
  EXPECT_FALSE(plot->dragging());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(plot->get_data(), xy(0, -4));  // the default, one pixel from the centre
}

TEST(XYPlotTest, RealTouchesDragOneFingerAndDoubleTapResets) {
  QWidget host;
  auto* plot = new XYPlot("Aim", XYPlot::Settings{}, &host);
  plot->quick_cast = false;
  host.show();
  // Qt keeps test devices for the whole run; a static holds it so it is not counted as lost.
  static QPointingDevice* screen = QTest::createTouchDevice();
  QSignalSpy changed(plot, &DataWidget::data_changed);
  // Widget coordinates: the panel sits below the 10-pixel caption row; its centre is (25, 35).
  const QPoint start(5, 15), up(25, 25), far(48, 58);
  // A touch sequence is sent when the temporary it returns is destroyed, so each statement
  // delivers one event and must name all the fingers down at that moment.
  QTest::touchEvent(plot, screen).press(0, start);
  EXPECT_EQ(plot->touch_id(), 0);
  // A second finger is ignored while the first is followed.
  QTest::touchEvent(plot, screen).move(0, start).press(1, far);
  QTest::touchEvent(plot, screen).move(0, up).stationary(1);
  EXPECT_EQ(changed.count(), 0) << "announced at the release";
  QTest::touchEvent(plot, screen).release(0, up).stationary(1);
  QTest::touchEvent(plot, screen).release(1, far);
  EXPECT_EQ(plot->touch_id(), -1);
  ASSERT_EQ(changed.count(), 1);
  // The followed finger ended 10 pixels above the centre: -10 / 25 = -40 percent. Lifting the
  // second finger afterwards changed nothing.
  EXPECT_EQ(plot->get_data(), xy(0, -40));
  // Two quick taps close together (far from the first touch) reset to the default and announce it.
  QTest::touchEvent(plot, screen).press(2, far);
  QTest::touchEvent(plot, screen).release(2, far);
  EXPECT_NE(plot->get_data(), xy(0, 0));
  const int before = changed.count();
  QTest::touchEvent(plot, screen).press(3, far);
  QTest::touchEvent(plot, screen).release(3, far);
  EXPECT_EQ(changed.count(), before + 1);
  EXPECT_EQ(plot->get_data(), xy(0, 0));
  EXPECT_EQ(plot->touch_id(), -1);
}

TEST(XYPlotTest, LastDiGhost) {
  XYPlot plot("DI", XYPlot::Settings{});
  plot.set_last_di(xy(50, 0));
  ASSERT_TRUE(plot.last_di_pos().has_value());
  // The argument is in percent and the stored position in pixels: 50 percent of a radius of 25 is
  // 12.5.
  EXPECT_EQ(*plot.last_di_pos(), QPointF(13, 0));  // 12.5 rounded away from zero
  plot.set_last_di(xy(0, 0));
  EXPECT_FALSE(plot.last_di_pos().has_value());
  plot.set_last_di(engine::Variant());
  EXPECT_FALSE(plot.last_di_pos().has_value());
}

// ---- Semicircle plot ----

TEST(SemicirclePlotTest, PlacementAndValue) {
  SemicirclePlot::Host host;
  // Full deflection reads as 100, so (0, -20) at a radius of 40 gives -50. The point at 37 would
  // be 92.5 percent, but it is pulled out to the rim and gives 100.
  host.range = 100;
  const double r = 40;
  EXPECT_EQ(
      engine::Variant(SemicirclePlot::value_of(host, r, SemicirclePlot::place(host, r, {0, -20}, true))),
      xy(0, -50));
  EXPECT_EQ(engine::Variant(SemicirclePlot::value_of(host, r, SemicirclePlot::place(host, r, {37, 0}, true))),
            xy(100, 0));
  SemicirclePlot::Host sector = host;
  sector.snap = false;
  sector.limit_angle = true;
  // These angles are in radians, unlike XYPlot's limit_center_degrees. The range is the full
  // width, so the sector runs from -135 to -45 degrees.
  sector.limit_center = -PI / 2;
  sector.limit_range = PI / 2;
  // 0.5 rad beyond the right edge (at -45 degrees) goes to that edge.
  const QPointF outside = SemicirclePlot::place(sector, r, at(-45 + 0.5 * 180 / PI, 20), false);
  EXPECT_NEAR(degrees_of(outside), -45, 1e-6);
  sector.limit_symmetrical = true;
  // The mirrored sector runs from 45 to 135 degrees; 160 is 25 past its edge and 65 from the upper
  // sector's.
  const QPointF lower = SemicirclePlot::place(sector, r, at(160, 20), false);
  EXPECT_NEAR(degrees_of(lower), 135, 1e-6);
}

TEST(SemicirclePlotTest, AnnouncesOnceAfterTheLeftRelease) {
  SemicirclePlot::Host host;
  SemicirclePlot plot("Arc", host, 80);
  QSignalSpy changed(&plot, &DataWidget::data_changed);
  plot.init();  // announces before the default is placed
  EXPECT_EQ(changed.count(), 1);
  // The change made by the right click waits, and the drag that follows is covered by the same
  // single announcement.
  plot.right_click();
  plot.frame();
  EXPECT_EQ(changed.count(), 1);  // not until the next left release
  plot.press_at(plot.midpoint() + QPointF(0, -20));
  plot.drag_to(plot.midpoint() + QPointF(5, -20));
  plot.frame();
  EXPECT_EQ(changed.count(), 1);
  plot.release();
  plot.frame();
  plot.frame();
  EXPECT_EQ(changed.count(), 2);
}

// ---- Count option ----

TEST(CountOptionTest, AnnouncesOnceADragIsDone) {
  CountOption count("Shots", 0, 10, 2);
  QSignalSpy changed(&count, &DataWidget::data_changed);
  // The argument tells whether the mouse button is held. While it is, the label follows the value
  // but nothing is announced.
  count.frame_with_mouse(false);  // the starting value
  EXPECT_EQ(changed.count(), 1);
  for (int v = 3; v <= 7; ++v) {
    count.set_value(v);
    count.frame_with_mouse(true);
    EXPECT_EQ(count.findChild<QLabel*>("ValueLabel")->text(), QString::number(v));
  }
  EXPECT_EQ(changed.count(), 1);
  count.frame_with_mouse(false);
  count.frame_with_mouse(false);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(count.get_data(), engine::Variant(engine::Dictionary{{"count", 7}}));
  count.set_value(5);
  count.frame_with_mouse(false);
  count.max_value = 3;
  // Assigning max_value alone is not enough for the test; this call brings the value of 5 down to
  // 3, which the next frame announces as a change.
  count.update_values();
  count.frame_with_mouse(false);
  EXPECT_EQ(count.get_value(), 3);
  EXPECT_EQ(changed.count(), 4);
}

}  // namespace
}  // namespace app
