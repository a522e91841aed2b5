// A rematch after a relay match: the main window and a second session meet in a room of a real relay
// server, the second session forfeits, and both ask for a rematch (in either order, or at once). The
// character select then stands in front on the window, also once the finished match comes to its
// replay, and the next match starts from it.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>

#include "RelayWindowFixture.h"
#include "app/net/QtRelaySocket.h"
#include "app/screens/lobby/relay/RelayLobby.h"
#include "app/screens/lobby/relay/WaitingRoom.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "net/Network.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

enum class Order { WindowFirst, GuestFirst, AtOnce };
struct RematchCase {
  const char* name;
  Order order;
};

class RelayRematchTest : public RelayWindowFixture, public ::testing::WithParamInterface<RematchCase> {
 protected:
  bool pump(const std::function<bool()>& done) { return RelayWindowFixture::pump(done, &guest_); }
  // The window hosts a room, the guest joins and readies, the window starts and its select's match
  // starts on both.
  void start_match(int round) {
    CharacterSelect* select = window_->menus()->character_select();
    ASSERT_TRUE(pump([&] { return select->isVisible() && guest_.ids_synced; }));
    ASSERT_TRUE(guest_.character_select_open) << "round " << round;
    guest_.select_character(engine::Dictionary{{"name", BASE_FIGHTER}}, {});
    Q_EMIT select->match_ready(engine::Dictionary{
        {"singleplayer", true},
        {"selected_characters", engine::Dictionary{{1, engine::Dictionary{{"name", BASE_FIGHTER}}},
                                                   {2, engine::Dictionary{{"name", BASE_FIGHTER}}}}},
        {"seed", 9 + round}, {"stage_width", 1100}, {"game_length", 600}});
    ASSERT_TRUE(pump([&] { return received_.has_value(); })) << "round " << round;
    guest_.ready_locked_in_match(*received_);
    ASSERT_TRUE(pump([&] { return select->go_button()->isEnabled(); })) << "round " << round;
    select->go_button()->click();
    ASSERT_TRUE(pump([&] {
      sim::Game* game = window_->scene()->game();
      return window_->scene()->ui_layer()->online() && game && !game->game_finished &&
             !select->isVisible();
    })) << "round " << round << ": online " << window_->scene()->ui_layer()->online() << ", game "
        << (window_->scene()->game() != nullptr) << ", select shown " << select->isVisible();
  }

  net::Network guest_;
  std::optional<engine::Dictionary> received_;
};

TEST_P(RelayRematchTest, BothRematchPressesOpenTheSelectInFront) {
  const RematchCase c = GetParam();
  window_->menus()->main_menu()->multiplayer_button()->click();
  RelayLobby* lobby = window_->relay_lobby();
  ASSERT_TRUE(pump([&] { return lobby->host_button()->isEnabled(); }));
  lobby->name_edit()->setText("Zed");
  lobby->host_button()->click();
  ASSERT_TRUE(pump([&] { return lobby->room()->in_room_view(); }));
  guest_.relay_match_joined.connect([&] { guest_.set_ready(true); });
  guest_.start_game.connect([&] {
    guest_.character_select_open = true;
    received_.reset();
  });
  guest_.match_locked_in.connect([&](const engine::Dictionary& data) { received_ = data; });
  ASSERT_EQ(guest_.join_game_relay(std::make_unique<QtRelaySocket>(url_), "Amy",
                                   lobby->room()->current_room_code().toStdString()),
            0);
  ASSERT_TRUE(pump([&] { return lobby->room()->start_button()->isEnabled(); }));
  lobby->room()->start_button()->click();
  start_match(0);

  OnlineMatch& online = *window_->online();
  net::Network& host = online.network();
  // The guest gives up (this session plays no match of its own: the window's forfeit would wait for
  // its release).
  guest_.forfeit();
  ASSERT_TRUE(pump([&] { return online.post_game_buttons()->isVisible() && online.rematch_button()->isVisible(); }));
  bool replay_asked = false;
  window_->scene()->game()->playback_requested.connect([&] { replay_asked = true; });
  const auto window_asks = [&] { online.rematch_button()->click(); };
  const auto guest_asks = [&] { guest_.request_rematch(); };
  switch (c.order) {
    case Order::WindowFirst:
      window_asks();
      ASSERT_TRUE(pump([&] { return guest_.rematch_requested[host.player_id]; }));
      guest_asks();
      break;
    case Order::GuestFirst:
      guest_asks();
      ASSERT_TRUE(pump([&] { return host.rematch_requested[guest_.player_id]; }));
      window_asks();
      break;
    case Order::AtOnce:
      guest_asks();
      window_asks();
      break;
  }
  CharacterSelect* select = window_->menus()->character_select();
  ASSERT_TRUE(pump([&] { return select->isVisible() && guest_.character_select_open; }));
  // The finished match still comes to the point where it would play its replay: the select stays in
  // front of it (the stage, the HUD and the panels are not raised over it), and nothing is rebuilt.
  ASSERT_TRUE(pump([&] { return replay_asked; }));
  pump([&] { return true; });  // one frame more: a rebuild asked for would have run
  EXPECT_FALSE(window_->scene()->replays().playback);
  CharacterButton* first = select->buttons().front();
  QWidget* seen = window_->childAt(first->mapTo(window_, first->rect().center()));
  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(seen == first || first->isAncestorOf(seen))
      << seen->metaObject()->className() << " " << seen->objectName().toStdString();
  EXPECT_FALSE(online.post_game_buttons()->isVisible());
  // And the next match starts from it.
  start_match(1);
  host.stop_multiplayer();
}

INSTANTIATE_TEST_SUITE_P(
    EachOrder, RelayRematchTest,
    ::testing::Values(RematchCase{"WindowAsksFirst", Order::WindowFirst},
                      RematchCase{"GuestAsksFirst", Order::GuestFirst}, RematchCase{"BothAtOnce", Order::AtOnce}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::test
