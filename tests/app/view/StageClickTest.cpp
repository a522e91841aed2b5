// A click on the empty stage during an open turn, with the real pointer in the game's window at both
// sizes: the HUD, the match interface and both action panels stay drawn over the match, and a drag
// still pans the camera with the interface in place.

#include <gtest/gtest.h>

#include <QWidget>

#include "app/ScaledWindowFixture.h"
#include "app/hud/HudLayer.h"
#include "app/screens/match/UILayer.h"
#include "app/view/MatchView.h"

namespace app::test {
namespace {

class StageClickTest : public ScaledWindowFixture {
 protected:
  // Whether `widget` (or the layer of the window it is in) is stacked over the match view.
  bool over_the_match(const QWidget* widget) const {
    const QWidget* view = scene()->view();
    while (widget && widget->parentWidget() != view->parentWidget()) widget = widget->parentWidget();
    if (!widget) return false;
    const QObjectList& siblings = view->parentWidget()->children();
    return siblings.indexOf(const_cast<QWidget*>(widget)) > siblings.indexOf(const_cast<QWidget*>(view));
  }
  void expect_interface_over_the_match() {
    EXPECT_TRUE(over_the_match(scene()->hud())) << "HUD";
    EXPECT_TRUE(over_the_match(scene()->ui_layer())) << "match interface";
    for (int side = 1; side <= 2; ++side) {
      ASSERT_TRUE(panel(side)->isVisible()) << side;
      EXPECT_TRUE(over_the_match(panel(side))) << "panel " << side;
      // What the pointer finds over the panel is the panel, not the match.
      const QPoint middle = panel(side)->mapTo(main_, panel(side)->rect().center());
      const QWidget* found = main_->childAt(middle);
      EXPECT_TRUE(found == panel(side) || panel(side)->isAncestorOf(found)) << "panel " << side;
    }
  }
};

TEST_P(StageClickTest, AClickOnTheEmptyStageKeepsTheInterfaceAndADragPans) {
  ASSERT_NO_FATAL_FAILURE(open_match("Ninja", "Cowboy"));
  MatchView* view = scene()->view();
  ASSERT_NO_FATAL_FAILURE(expect_interface_over_the_match());
  // The middle of the stage, above the panels (640, 300 in a 1280x720 window).
  const QPointF stage(Global::RESOLUTION_WIDTH / 2.0, 150.0);
  ASSERT_EQ(main_->childAt(stage.toPoint()), view);
  for (int click = 0; click < 2; ++click) {
    mouse_->click_at(view, stage);
    frames(2);
    ASSERT_NO_FATAL_FAILURE(expect_interface_over_the_match());
  }

  const engine::Vector2 before = view->camera().position;
  mouse_->move_to(view, stage);
  mouse_->press();
  mouse_->move_along(ViewMouse::on_screen(view, stage + QPointF(60, 0)), 6, [&] { frames(1); });
  mouse_->release();
  frames(2);
  EXPECT_NE(view->camera().position.x, before.x);
  ASSERT_NO_FATAL_FAILURE(expect_interface_over_the_match());
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, StageClickTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
