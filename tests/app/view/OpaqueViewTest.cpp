// The match view is opaque while its background is: the main window and the canvas under it then
// leave their backgrounds unpainted wherever the view repaints, and the window looks as it did when
// they painted them first.
#include <gtest/gtest.h>

#include "app/hud/MatchScreen.h"

#include <QEvent>
#include <QImage>
#include <QObject>

#include "app/view/MatchView.h"

namespace app::test {
namespace {

// Counts a widget's paints.
class PaintCount : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class OpaqueViewTest : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override { screen_.open(GetParam(), "Robot", "Ninja"); }
  MatchView& view() const { return *screen_.scene()->view(); }
  QWidget& main_window() const { return *view().parentWidget(); }

  MatchScreen screen_;
};

TEST_P(OpaqueViewTest, WhatIsUnderAnOpaqueViewIsNotPaintedAndTheLookStaysTheSame) {
  ASSERT_TRUE(view().isVisible());
  EXPECT_TRUE(view().testAttribute(Qt::WA_OpaquePaintEvent));
  const QImage skipping = screen_.grab();
  PaintCount window_paints, canvas_paints;
  main_window().installEventFilter(&window_paints);
  screen_.canvas()->installEventFilter(&canvas_paints);
  view().update(QRect(200, 100, 80, 60));
  QApplication::processEvents();
  EXPECT_EQ(window_paints.paints, 0) << "the window's background under the view";
  EXPECT_EQ(canvas_paints.paints, 0) << "the canvas's background under the view";

  // Painted under the view as before, the window shows the same pixels.
  view().setAttribute(Qt::WA_OpaquePaintEvent, false);
  EXPECT_EQ(screen_.grab(), skipping);
  screen_.frames(1);
  EXPECT_TRUE(view().testAttribute(Qt::WA_OpaquePaintEvent)) << "the next frame marks it again";
  main_window().removeEventFilter(&window_paints);
  screen_.canvas()->removeEventFilter(&canvas_paints);
}

TEST_P(OpaqueViewTest, AViewWhoseBackgroundShowsThroughLetsTheWindowPaintUnderIt) {
  view().background.setAlpha(128);
  screen_.frames(1);
  EXPECT_FALSE(view().testAttribute(Qt::WA_OpaquePaintEvent));
  PaintCount window_paints;
  main_window().installEventFilter(&window_paints);
  view().update(QRect(200, 100, 80, 60));
  QApplication::processEvents();
  EXPECT_GT(window_paints.paints, 0) << "the window's own colour shows through";
  main_window().removeEventFilter(&window_paints);

  // Taller than its picture, the view leaves a band below the fill to what is under it.
  view().background.setAlpha(255);
  view().resize(view().width(), view().height() + 20);
  screen_.frames(1);
  EXPECT_FALSE(view().testAttribute(Qt::WA_OpaquePaintEvent));
}

INSTANTIATE_TEST_SUITE_P(Sizes, OpaqueViewTest, ::testing::Values(QSize(1280, 720), QSize(640, 360)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace app::test
