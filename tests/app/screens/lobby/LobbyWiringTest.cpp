// The lobby in the main window: the main menu's direct-connection button opens it, and once a guest has
// joined and the host has started, the host's character select picks the host's side; with the
// guest's pick the match goes to the guest as an online match with the sides' names. The select, kept
// across reloads of the main scene, opens online in a later window as in the first. A match that does
// not start leaves its reason on screen with a way back to the lobby, by button and by Escape.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "app/FreedMemory.h"
#include "app/core/Hotkeys.h"
#include "app/screens/lobby/NetworkLobby.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuFixture.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "net/Network.h"
#include "net/direct/DirectLink.h"

namespace app::test {
namespace {

class LobbyWiringTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    window_ = new MainWindow(*global_, hotkeys_.get(), ui_.get(), &screen_);
    window_->show();
  }
  void TearDown() override { delete window_; }

  // A new main window, as the game builds one on each reload; the last one's select passes to it.
  void reload_window() {
    MainWindow* last = window_;
    MainWindow::detach_character_select(*global_);
    window_ = new MainWindow(*global_, hotkeys_.get(), ui_.get(), &screen_);
    window_->show();
    delete last;
  }

  // The host's lobby, the guest's join and the host's start: both sides' selects open.
  void open_online_select(net::Network& guest) {
    window_->menus()->main_menu()->direct_connect_button()->click();
    NetworkLobby* lobby = window_->lobby();
    ASSERT_TRUE(lobby->isVisible());
    EXPECT_FALSE(window_->menus()->main_menu()->button_container()->isVisible());

    lobby->name_edit()->setText("Zed");
    lobby->port_edit()->setText("0");
    lobby->host_button()->click();
    net::Network& host = window_->online()->network();
    ASSERT_TRUE(host.multiplayer_active);
    ASSERT_EQ(guest.join_game_direct("127.0.0.1", static_cast<net::DirectLink*>(host.link())->port(), "Amy"),
              0);
    guest.character_select_open = true;
    ASSERT_TRUE(pump(guest, [&] { return lobby->start_button()->isEnabled(); }));
    lobby->start_button()->click();
    CharacterSelect* select = window_->menus()->character_select();
    ASSERT_TRUE(pump(guest, [&] { return select->isVisible() && guest.ids_synced; }));
  }

  template <class Done>
  bool pump(net::Network& guest, Done done) {
    for (int i = 0; i < 600; ++i) {
      window_->online()->frame(0.005);
      guest.update(5);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::unique_ptr<Hotkeys> hotkeys_;
  MainWindow* window_ = nullptr;
};

TEST_F(LobbyWiringTest, TheHostsSelectStartsTheMatchOnTheGuest) {
  net::Network guest;
  std::optional<engine::Dictionary> received;
  guest.match_locked_in.connect([&](const engine::Dictionary& data) { received = data; });
  ASSERT_NO_FATAL_FAILURE(open_online_select(guest));
  NetworkLobby* lobby = window_->lobby();
  net::Network& host = window_->online()->network();
  CharacterSelect* select = window_->menus()->character_select();

  // The host's select is the online one: it picks the host's side only, and the guest's pick (made
  // by the bare session here) completes the match, whose data the host sends.
  EXPECT_FALSE(select->singleplayer());
  EXPECT_EQ(select->current_player(), host.player_id);
  EXPECT_FALSE(lobby->isVisible());
  ASSERT_FALSE(select->buttons().empty());
  select->buttons().front()->click();
  guest.select_character(engine::Dictionary{{"name", BASE_FIGHTER}});
  ASSERT_TRUE(pump(guest, [&] { return received.has_value(); }));
  // The guest has loaded the match: the host's start opens, and its press starts the match.
  guest.ready_locked_in_match(*received);
  ASSERT_TRUE(pump(guest, [&] { return select->go_button()->isEnabled(); }));
  select->go_button()->click();
  ASSERT_TRUE(pump(guest, [&] { return window_->scene()->ui_layer()->online(); }));
  EXPECT_FALSE(select->isVisible());
  const engine::Dictionary chars = received->get("selected_characters").as_dictionary();
  EXPECT_EQ(chars.get(guest.player_id).as_dictionary().get("name"), engine::Variant(BASE_FIGHTER));
  EXPECT_EQ(chars.get(host.player_id).as_dictionary().get("name"),
            select->get_character_data(select->buttons().front()).get("name"));
  EXPECT_EQ(received->get("singleplayer"), engine::Variant(false));
  const engine::Dictionary users = received->get("user_data").as_dictionary();
  EXPECT_EQ(users.get(host.player_id == 1 ? "p1" : "p2"), engine::Variant("Zed"));
  EXPECT_EQ(users.get(host.player_id == 1 ? "p2" : "p1"), engine::Variant("Amy"));
  // The host plays the same record.
  EXPECT_TRUE(received->get("seed").is_int());
  EXPECT_EQ(window_->scene()->match_data().get("seed"), received->get("seed"));
  EXPECT_TRUE(window_->scene()->ui_layer()->online());
}

TEST_F(LobbyWiringTest, TheKeptSelectOpensOnlineAfterReloads) {
  CharacterSelect* select = window_->menus()->character_select();
  reload_window();
  reload_window();
  ASSERT_EQ(window_->menus()->character_select(), select);
  // What the first windows held is taken again, as the running game takes it.
  const FreedMemory freed(sizeof(MenuLayer));
  net::Network guest;
  ASSERT_NO_FATAL_FAILURE(open_online_select(guest));
  EXPECT_FALSE(select->singleplayer());
  ASSERT_NE(window_->menus()->settings_panel(), nullptr);
  EXPECT_FALSE(window_->menus()->settings_panel()->singleplayer);
}

TEST_F(LobbyWiringTest, AnOnlineMatchThatDoesNotStartHasAWayBackToTheLobby) {
  const struct {
    const char* way;
    bool escape;
  } ways[] = {{"button", false}, {"Escape", true}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    reload_window();
    net::Network guest;
    std::optional<engine::Dictionary> received;
    guest.match_locked_in.connect([&](const engine::Dictionary& data) { received = data; });
    ASSERT_NO_FATAL_FAILURE(open_online_select(guest));
    CharacterSelect* select = window_->menus()->character_select();
    select->buttons().front()->click();
    // A pick naming no character: the match data goes out, and the match cannot be built from it.
    guest.select_character(engine::Dictionary{{"name", ""}});
    ASSERT_TRUE(pump(guest, [&] { return received.has_value(); }));
    guest.ready_locked_in_match(*received);
    ASSERT_TRUE(pump(guest, [&] { return select->go_button()->isEnabled(); }));
    select->go_button()->click();
    QPushButton* back = window_->refused_back_button();
    // The scene builds the match at the end of its frame.
    ASSERT_TRUE(pump(guest, [&] {
      window_->scene()->end_frame();
      return back->isVisible();
    }));
    EXPECT_EQ(window_->scene()->game(), nullptr);
    EXPECT_TRUE(window_->scene()->error_label()->isVisible());
    EXPECT_TRUE(window_->scene()->error_label()->text().contains("unknown character"));

    QSignalSpy reloads(global_.get(), &Global::reload_requested);
    if (way.escape)
      QTest::keyClick(window_, Qt::Key_Escape);
    else
      back->click();
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_TRUE(global_->return_to_multiplayer);
    EXPECT_FALSE(back->isVisible());
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace app::test
