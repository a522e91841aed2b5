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

#include "app/ScaledWindowFixture.h"
#include "app/chat/ChatWindow.h"
#include "app/hud/DrawnFighter.h"
#include "app/hud/HudLayer.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterSelect.h"
#include "net/MemoryLink.h"
#include "net/Network.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

class OnlineMatchChatTest : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    ScaledWindowFixture::SetUp();
    session_ = global_->online_session;
    ASSERT_NE(session_, nullptr);
    auto [peer_link, own_link] = net::MemoryLink::make_pair();
    peer_.open_link(std::move(peer_link), "Hana");
    session_->open_link(std::move(own_link), "Gil");
    pump();
    peer_.assign_players();
    pump();
    ASSERT_TRUE(session_->multiplayer_active);
    // The peer's match record starts the match here at once (no select is open).
    main_->online()->wait_for_host();
    const engine::Dictionary data{
        {"selected_characters", engine::Dictionary{{1, engine::Dictionary{{"name", "Ninja"}}},
                                                   {2, engine::Dictionary{{"name", "Wizard"}}}}},
        {"singleplayer", false},
        {"seed", std::int64_t{7}},
        {"stage_width", std::int64_t{1100}},
        {"game_length", std::int64_t{600}}};
    peer_.rpc_("send_match_data", {data});
    ASSERT_TRUE(step_until([&] {
      sim::Game* game = scene()->game();
      return game && main_->online()->bound_game() == game && scene()->ui_layer()->actionable;
    }));
    // The peer's turn starts at the same tick: the turn opens here with both action panels.
    peer_.rpc_("end_turn_simulation", {scene()->game()->current_tick, peer_.player_id});
    ASSERT_TRUE(step_until([&] { return panel(static_cast<int>(session_->player_id))->active(); }));
    frames(2);
  }
  void TearDown() override {
    session_->stop_multiplayer();
    pump();
    ScaledWindowFixture::TearDown();
  }
  void pump() {
    for (int i = 0; i < 4; ++i) {
      peer_.update(0);
      session_->update(0);
    }
  }
  bool step_until(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      pump();
      main_->online()->frame(1.0 / 60.0);
      frames(1);
    }
    return done();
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

  net::Network peer_;
  std::shared_ptr<net::Network> session_;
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
