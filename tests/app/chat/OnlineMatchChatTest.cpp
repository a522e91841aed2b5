// The chat of an online match in the game's window, at both sizes: closed at the first turn, so that it
// covers neither fighter, nor the stage between them, nor a HUD bar; the opponent's first line opens it
// with that line in view.

#include <gtest/gtest.h>

#include <QRect>
#include <QString>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/chat/ChatWindow.h"
#include "app/hud/DrawnFighter.h"
#include "app/hud/HudLayer.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/PeerMatchFixture.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterSelect.h"
#include "net/Network.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

class OnlineMatchChatTest : public PeerMatchFixture {
 protected:
  void SetUp() override {
    PeerMatchFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(start_match("Ninja", "Wizard"));
    ASSERT_TRUE(step_until([&] { return scene()->ui_layer()->actionable; }));
    // The peer's turn starts at the same tick: the turn opens here with both action panels.
    peer_.rpc_("end_turn_simulation", {scene()->game()->current_tick, peer_.player_id});
    ASSERT_TRUE(step_until([&] { return panel(static_cast<int>(session_->player_id))->active(); }));
    frames(2);
  }
  QRect on_window(const QWidget* widget, const QRect& local) const {
    return QRect(widget->mapTo(main_, local.topLeft()), local.size());
  }
  // What the chat leaves clear at a match's start: both fighters, the stage between them, where they
  // meet, and the HUD's bars.
  std::vector<std::pair<QString, QRect>> kept_clear() const {
    std::vector<std::pair<QString, QRect>> clear;
    const MatchView* view = scene()->view();
    const HudLayer* hud = scene()->hud();
    QRect stage;
    for (std::int64_t id : {1, 2}) {
      const QString side = QString::number(id);
      const QRect body = on_window(view, drawn_body(*view, id).toAlignedRect());
      clear.emplace_back("fighter " + side, body);
      stage = stage.united(body);
      clear.emplace_back("health bar " + side, on_window(hud, HudLayer::health_bar_rect(id)));
      clear.emplace_back("super meter " + side, on_window(hud, HudLayer::super_meter_rect(id)));
    }
    clear.emplace_back("stage between the fighters", stage);
    return clear;
  }
};

TEST_P(OnlineMatchChatTest, ClosedAtTheFirstTurnAndOpenedByTheOpponentsFirstLine) {
  ChatWindow* chat = main_->online()->chat_window();
  ASSERT_NE(chat, nullptr);
  screenshot("online-chat-first-turn");
  const QRect covered = chat->isVisible() ? on_window(chat->parentWidget(), chat->geometry()) : QRect();
  for (const auto& [name, rect] : kept_clear())
    EXPECT_FALSE(covered.intersects(rect)) << "the chat covers the " << name.toStdString();

  peer_.send_chat("good luck");
  ASSERT_TRUE(step_until([&] { return chat->plain_text().endsWith("<Hana> good luck"); }, 60))
      << chat->plain_text().toStdString();
  EXPECT_TRUE(chat->isVisible()) << "the line left the chat closed";
  EXPECT_TRUE(chat->match_view()->isVisible());
  screenshot("online-chat-first-line");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, OnlineMatchChatTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
