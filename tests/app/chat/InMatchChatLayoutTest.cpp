// The chat of an online match on the game's scaled window, at both sizes: it covers nothing of the HUD
// (either side's meters, info panels, labels, the clock) nor of the bar and the action panels, and stays
// on the screen with room for its lines.

#include <gtest/gtest.h>

#include <QRect>
#include <QString>
#include <QTest>

#include <utility>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/chat/ChatWindow.h"
#include "app/hud/HudLayer.h"
#include "app/screens/bar/BottomBar.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/shell/MainWindow.h"

namespace app::test {
namespace {

class InMatchChatLayoutTest : public ScaledWindowFixture {
 protected:
  // A rectangle of `widget`'s own coordinates on the main window.
  QRect on_window(const QWidget* widget, const QRect& local) const {
    return QRect(widget->mapTo(main_, local.topLeft()), local.size());
  }
};

TEST_P(InMatchChatLayoutTest, TheChatCoversNothingOfTheHudNorOfTheBar) {
  ASSERT_NO_FATAL_FAILURE(open_match("Ninja", "Wizard"));
  frames(2);
  ChatWindow* chat = main_->online()->chat_window();
  ASSERT_NE(chat, nullptr);
  const QRect at = on_window(chat->parentWidget(), chat->geometry());
  EXPECT_TRUE(QRect(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT).contains(at)) << at.x() << ","
                                                                                             << at.y();
  // Room for a few lines and the input.
  EXPECT_GE(at.width(), 200);
  EXPECT_GE(at.height(), 70);

  HudLayer* hud = scene()->hud();
  ASSERT_NE(hud, nullptr);
  std::vector<std::pair<QString, QRect>> taken;
  for (const QWidget* w : hud->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    taken.emplace_back(w->objectName(), on_window(hud, w->geometry()));
  for (std::int64_t id = 1; id <= 2; ++id) {
    const QString side = QString::number(id);
    taken.emplace_back("health bar " + side, on_window(hud, HudLayer::health_bar_rect(id)));
    taken.emplace_back("super meter " + side, on_window(hud, HudLayer::super_meter_rect(id)));
    taken.emplace_back("stock " + side, on_window(hud, HudLayer::stock_rect(id)));
    taken.emplace_back("air caption " + side, on_window(hud, HudLayer::air_caption_rect(id)));
    taken.emplace_back("info panel " + side, on_window(hud, HudLayer::info_panel_rect(id)));
    ActionPanel* panel = scene()->action_panel(id);
    ASSERT_NE(panel, nullptr);
    taken.emplace_back("action panel " + side, on_window(panel->parentWidget(), panel->geometry()));
  }
  taken.emplace_back("clock", on_window(hud, HudLayer::clock_rect()));
  for (const HudLayer::DrawnText& text : hud->drawn_texts())
    taken.emplace_back(text.name, on_window(hud, text.rect));
  QWidget* bar = scene()->ui_layer()->bottom_bar()->options_bar_container();
  taken.emplace_back("bar", on_window(bar->parentWidget(), bar->geometry()));
  for (const auto& [name, rect] : taken)
    EXPECT_FALSE(at.intersects(rect)) << name.toStdString() << " at " << rect.x() << "," << rect.y() << " "
                                      << rect.width() << "x" << rect.height();
  // Under a virtual display, STILLFRAME_HOLD_MS keeps the match up with its chat open for a screenshot.
  if (const int ms = qEnvironmentVariableIntValue("STILLFRAME_HOLD_MS"); ms > 0) {
    chat->show();
    chat->raise();
    chat->god_message("the chat sits clear of the HUD");
    for (int waited = 0; waited < ms; waited += 16) {
      QTest::qWait(16);
      frames(1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, InMatchChatLayoutTest, ::testing::ValuesIn(WINDOW_SIZES),
                         window_size_name);

}  // namespace
}  // namespace app::test
