// The match's floating windows in the game's own window at both sizes, worked with a real pointer
// through the bottom bar: the nudge window takes as its target the plot pressed anywhere on it, and the
// playback window drags by a free spot of its surface and stays where it was left; a slider takes the
// pointer where it is drawn.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>

#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/hud/ReplayControls.h"
#include "app/screens/bar/BottomBar.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/panel/NudgeWindow.h"
#include "app/screens/panel/XYPlot.h"
#include "app/widgets/HorizSlider.h"

namespace app::test {
namespace {

class ScaledWindowsTest : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScaledWindowFixture::SetUp());
    ASSERT_NO_FATAL_FAILURE(open_match("Robot", "Cowboy"));
  }
  // A bar button pressed with the pointer.
  void press_bar_button(const char* name) {
    QPushButton* button = scene()->ui_layer()->bottom_bar()->button(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isVisible()) << name;
    mouse_->click_at(button, QPointF(button->width() / 2.0, button->height() / 2.0));
    frames(1);
  }
  double scale() const { return view_->canvas_scale(); }
};

TEST_P(ScaledWindowsTest, TheNudgeWindowTargetsAPlotPressedAnywhereOnIt) {
  NudgeWindow* nudge = scene()->nudge_window();
  ASSERT_NE(nudge, nullptr);
  ASSERT_NO_FATAL_FAILURE(press_bar_button("BottomNudgeButton"));
  ASSERT_TRUE(nudge->nudge_window_visible());
  struct Case {
    int side;
    double fx, fy;  // where on the plot, as fractions of its size
  };
  // The lower right corner first: it lies outside the plot's unscaled rectangle at twice the size.
  const Case cases[] = {{1, 0.9, 0.9}, {2, 0.9, 0.85}, {1, 0.1, 0.2}, {2, 0.5, 0.5}};
  QObject* last = nullptr;
  for (const Case& c : cases) {
    XYPlot* di = panel(c.side)->di();
    ASSERT_TRUE(di && di->isVisible());
    if (last == di) continue;
    mouse_->click_at(di, QPointF(di->width() * c.fx, di->height() * c.fy));
    frames(1);
    EXPECT_EQ(nudge->nudge_target(), di) << "side " << c.side << " at " << c.fx << ", " << c.fy;
    last = nudge->nudge_target();
  }
  // A press on the nudge window itself keeps the target.
  QObject* target = nudge->nudge_target();
  mouse_->click_at(nudge, QPointF(nudge->width() - 3, nudge->height() - 3));
  frames(1);
  EXPECT_EQ(nudge->nudge_target(), target);
}

TEST_P(ScaledWindowsTest, ThePlaybackWindowDragsByAFreeSpotAndStaysWhereItWasLeft) {
  ReplayControls* controls = scene()->replay_controls();
  ASSERT_NE(controls, nullptr);
  ASSERT_NO_FATAL_FAILURE(press_bar_button("BottomReplayButton"));
  ASSERT_TRUE(controls->isVisible());
  // A free spot of its surface, found the way a press finds it.
  QPointF spot;
  bool found = false;
  for (int y = 2; y < controls->height() - 1 && !found; y += 2)
    for (int x = 2; x < controls->width() - 1 && !found; x += 2)
      if (controls->_can_drag_at(ViewMouse::on_screen(controls, QPointF(x, y)))) {
        spot = QPointF(x, y);
        found = true;
      }
  ASSERT_TRUE(found) << "the playback window has no free spot to drag it by";
  // In its lower right part where there is one: a hit test with the unscaled size misses it at 2x.
  for (int y = controls->height() - 2; y > controls->height() / 2; y -= 2)
    for (int x = controls->width() - 2; x > controls->width() / 2; x -= 2)
      if (controls->_can_drag_at(ViewMouse::on_screen(controls, QPointF(x, y)))) {
        spot = QPointF(x, y);
        y = 0;
        break;
      }
  const QPoint before = controls->pos();
  const QPointF delta(-40, 30);  // canvas pixels
  mouse_->move_to(controls, spot);
  mouse_->press();
  mouse_->move_along(mouse_->position() + delta * scale(), 6, [this] { frames(1); });
  mouse_->release();
  frames(2);
  EXPECT_EQ(controls->pos(), before + delta.toPoint()) << "the window did not follow the pointer";
  EXPECT_FALSE(controls->is_dragging());
  // A move without the button leaves it where it is.
  mouse_->move_along(mouse_->position() + QPointF(30, 30) * scale(), 3, [this] { frames(1); });
  EXPECT_EQ(controls->pos(), before + delta.toPoint());
}

TEST_P(ScaledWindowsTest, ASliderOnTheCanvasTakesPressDragAndRightClickWhereItIsDrawn) {
  // A 0..100 slider over the stage, its bar 200 canvas pixels wide.
  auto* slider = new HorizSlider("Power", {.min = 0, .max = 100}, main_);
  slider->setGeometry(200, 80, 200, 40);
  slider->show();
  slider->raise();
  QCoreApplication::processEvents();
  std::vector<int> announced;
  QObject::connect(slider, &HorizSlider::data_changed, [&] { announced.push_back(slider->get_value()); });
  QSlider* bar = slider->direction();
  const auto at = [&](double value) { return QPointF(value * bar->width() / 100.0, bar->height() / 2.0); };
  // A press in the right half of the bar: outside its unscaled rectangle at twice the size.
  mouse_->move_to(bar, at(80));
  mouse_->press();
  EXPECT_NEAR(slider->get_value(), 80, 1);
  mouse_->move_along(ViewMouse::on_screen(bar, at(60)), 4, [this] { frames(1); });
  mouse_->release();
  slider->frame();
  EXPECT_NEAR(slider->get_value(), 60, 1);
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced.back(), slider->get_value());
  // A right click puts the default back.
  mouse_->click(Qt::RightButton);
  slider->frame();
  EXPECT_EQ(slider->get_value(), slider->default_value);
  delete slider;
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScaledWindowsTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
