// The relay lobby in the main window: the main menu's multiplayer button opens it; a room hosted there
// and joined by a second session through a real relay server starts from the waiting room into the
// host's character select, whose match goes to the guest as an online match.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>

#include "RelayWindowFixture.h"
#include "app/net/QtRelaySocket.h"
#include "app/screens/lobby/NetworkLobby.h"
#include "app/screens/lobby/relay/RelayLobby.h"
#include "app/screens/lobby/relay/WaitingRoom.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "net/Network.h"

namespace app::test {
namespace {

class RelayWiringTest : public RelayWindowFixture {
 protected:
  bool pump(net::Network& other, const std::function<bool()>& done) {
    return RelayWindowFixture::pump(done, &other);
  }
};

TEST_F(RelayWiringTest, AHostedRoomStartsIntoTheHostsSelectAndTheGuestsMatch) {
  window_->menus()->main_menu()->multiplayer_button()->click();
  RelayLobby* lobby = window_->relay_lobby();
  ASSERT_TRUE(lobby->isVisible());
  EXPECT_FALSE(window_->lobby()->isVisible());
  EXPECT_FALSE(window_->menus()->main_menu()->button_container()->isVisible());

  net::Network guest;
  ASSERT_TRUE(pump(guest, [&] { return lobby->host_button()->isEnabled(); }));
  lobby->name_edit()->setText("Zed");
  lobby->host_button()->click();
  ASSERT_TRUE(pump(guest, [&] { return lobby->room()->in_room_view(); }));
  const QString code = lobby->room()->current_room_code();

  bool joined = false;
  guest.relay_match_joined.connect([&] {
    joined = true;
    guest.set_ready(true);
  });
  // The guest's own select would be open while the host chooses.
  guest.start_game.connect([&] { guest.character_select_open = true; });
  std::optional<engine::Dictionary> received;
  guest.match_locked_in.connect([&](const engine::Dictionary& data) { received = data; });
  ASSERT_EQ(guest.join_game_relay(std::make_unique<QtRelaySocket>(url_), "Amy", code.toStdString()), 0);
  ASSERT_TRUE(pump(guest, [&] { return joined && lobby->room()->start_button()->isEnabled(); }));

  lobby->room()->start_button()->click();
  CharacterSelect* select = window_->menus()->character_select();
  ASSERT_TRUE(pump(guest, [&] { return select->isVisible() && guest.ids_synced; }));
  EXPECT_FALSE(lobby->isVisible());

  // The host's settings panel publishes its settings to the guest as the select opens and as they change.
  ASSERT_TRUE(pump(guest, [&] { return !guest.relay_match_settings.empty(); }));
  GameSettingsPanelContainer* panel = window_->menus()->settings_panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(guest.relay_match_settings.get("game_length"), panel->get_data().get("game_length"));
  EXPECT_TRUE(guest.relay_match_settings.has("game_length"));
  EXPECT_TRUE(guest.relay_match_settings.has("charloader_enabled"));

  Q_EMIT select->match_ready(engine::Dictionary{
      {"singleplayer", true},
      {"selected_characters", engine::Dictionary{{1, engine::Dictionary{{"name", BASE_FIGHTER}}},
                                                 {2, engine::Dictionary{{"name", BASE_FIGHTER}}}}},
      {"seed", 9}});
  ASSERT_TRUE(pump(guest, [&] { return received.has_value(); }));
  // The guest has loaded the match: the host's start opens, and its press starts the match.
  guest.ready_locked_in_match(*received);
  ASSERT_TRUE(pump(guest, [&] { return select->go_button()->isEnabled(); }));
  select->go_button()->click();
  ASSERT_TRUE(pump(guest, [&] { return window_->scene()->ui_layer()->online(); }));
  net::Network& host = window_->online()->network();
  const engine::Dictionary users = received->get("user_data").as_dictionary();
  EXPECT_EQ(users.get(host.player_id == 1 ? "p1" : "p2"), engine::Variant("Zed"));
  EXPECT_EQ(users.get(host.player_id == 1 ? "p2" : "p1"), engine::Variant("Amy"));
  EXPECT_EQ(window_->scene()->match_data().get("seed"), engine::Variant(9));
  EXPECT_TRUE(window_->scene()->ui_layer()->online());
}

// The other way round: this window joins a room by its code, and the host's published settings reach
// this window's settings panel when its select opens.
TEST_F(RelayWiringTest, TheHostsSettingsReachTheJoinedWindowsSettingsPanel) {
  net::Network host;
  std::string code;
  host.match_code_received.connect([&](const std::string& c) { code = c; });
  ASSERT_EQ(host.host_game_relay(std::make_unique<QtRelaySocket>(url_), "Hana"), 0);
  ASSERT_TRUE(pump(host, [&] { return !code.empty(); }));

  window_->menus()->main_menu()->multiplayer_button()->click();
  RelayLobby* lobby = window_->relay_lobby();
  ASSERT_TRUE(pump(host, [&] { return lobby->host_button()->isEnabled(); }));
  lobby->name_edit()->setText("Amy");
  lobby->room_code_edit()->setText(QString::fromStdString(code));
  Q_EMIT lobby->room_code_edit()->textEdited(lobby->room_code_edit()->text());
  ASSERT_TRUE(lobby->join_button()->isEnabled());
  lobby->join_button()->click();
  ASSERT_TRUE(pump(host, [&] { return host.players.size() == 2; }));
  host.assign_players();
  ASSERT_TRUE(pump(host, [&] { return host.ids_synced && window_->online()->network().ids_synced; }));

  host.publish_relay_match_settings(engine::Dictionary{{"game_length", 1234}, {"charloader_enabled", true}});
  host.begin_game();
  CharacterSelect* select = window_->menus()->character_select();
  ASSERT_TRUE(pump(host, [&] { return select && select->isVisible(); }));
  GameSettingsPanelContainer* panel = window_->menus()->settings_panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(pump(host, [&] { return panel->_received_settings.has("game_length"); }));
  EXPECT_EQ(panel->_received_settings.get("game_length"), engine::Variant(1234));
  // Settings changed on the host later reach the open panel too.
  host.publish_relay_match_settings(engine::Dictionary{{"game_length", 4321}});
  ASSERT_TRUE(
      pump(host, [&] { return panel->_received_settings.get("game_length") == engine::Variant(4321); }));
  host.stop_multiplayer();
}

}  // namespace
}  // namespace app::test
