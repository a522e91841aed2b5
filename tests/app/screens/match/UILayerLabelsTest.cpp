// The match interface's own readouts in the game's window at both sizes: the frame and block
// advantage of an open turn stand clear of the stage's floor line and the fighters on it, of the
// HUD's info panels and of the bar of buttons, each on its own line.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include <string>

#include "app/ScaledWindowFixture.h"
#include "app/hud/HudLayer.h"
#include "app/hud/PlayerInfo.h"
#include "app/screens/bar/BottomBar.h"
#include "app/screens/match/UILayer.h"
#include "app/view/MatchView.h"

namespace app::test {
namespace {

class UILayerLabelsTest : public ScaledWindowFixture {
 protected:
  // Where a label's glyphs stand, on the canvas.
  QRect glyphs(const QLabel* label) const {
    const QRect place(label->mapTo(view_->canvas(), QPoint(0, 0)), label->size());
    return QFontMetrics(label->font()).boundingRect(place, static_cast<int>(label->alignment()), label->text());
  }
  QRect on_canvas(const QWidget* w) const { return QRect(w->mapTo(view_->canvas(), QPoint(0, 0)), w->size()); }
};

TEST_P(UILayerLabelsTest, TheAdvantageReadoutsStandClearOfTheStageTheInfoPanelsAndTheBar) {
  ASSERT_NO_FATAL_FAILURE(open_match("Robot", "Cowboy"));
  UILayer* layer = scene()->ui_layer();
  // Side 1 dashes while side 2 holds: the ghost shows side 1 behind.
  scene()->on_action_clicked("DashForward", {}, {}, 1);
  ASSERT_TRUE(run_until([&] { return !layer->advantage_label()->text().isEmpty(); }, 400));
  frames(1);
  QLabel* frame = layer->advantage_label();
  QLabel* block = layer->block_advantage_label();
  // The longest block text beside it, as a turn after a blocked hit shows both.
  block->setText(UILayer::block_advantage_text(-12).text);
  ASSERT_TRUE(frame->isVisible() && block->isVisible());

  MatchView* view = scene()->view();
  const int floor_y = on_canvas(view).top() + int(view->world_to_screen(view->fighter_draw_position(1)).y);
  for (QLabel* label : {frame, block}) {
    SCOPED_TRACE(label->objectName().toStdString());
    const QRect r = glyphs(label);
    EXPECT_TRUE(QRect(QPoint(0, 0), view_->canvas()->size()).contains(r));
    EXPECT_FALSE(r.top() <= floor_y && r.bottom() >= floor_y)
        << "the floor line at " << floor_y << " runs through the text at " << r.top() << ".." << r.bottom();
    EXPECT_LT(r.bottom(), floor_y - MatchView::FIGHTER_HEIGHT / view->z()) << "over the fighters' bodies";
    for (std::int64_t side : {1, 2}) {
      const PlayerInfo* info = scene()->hud()->info_panel(side);
      ASSERT_NE(info, nullptr);
      EXPECT_FALSE(r.intersects(on_canvas(info))) << "over side " << side << "'s info panel";
    }
    EXPECT_FALSE(r.intersects(on_canvas(layer->bottom_bar()->options_bar_container()))) << "over the bar";
  }
  EXPECT_FALSE(glyphs(frame).intersects(glyphs(block)));
  EXPECT_FALSE(glyphs(frame).intersects(glyphs(layer->neutral_label())));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, UILayerLabelsTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
