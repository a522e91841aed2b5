// The store lobby room in the game's own window, against the stand-in store with members that are
// headless lobby clients in this process: the rows both sides see, challenges and their queue through
// the room's dialogs (an accepted one opens the character select online), the idle/busy button, the
// owner's lock, the overlays, spectating from a match row, and hostile member names shown as text.
// The pointer is a real one, on the scaled view, at 1280x720 and 640x360.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/chat/ChatInputLine.h"
#include "app/chat/ChatWindow.h"
#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/screens/lobby/room/LobbyMatch.h"
#include "app/screens/lobby/room/LobbyRoom.h"
#include "app/screens/lobby/room/LobbyUser.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "net/Network.h"
#include "net/store/StoreLink.h"
#include "sim/replay/Version.h"
#include "store/ServedStoreService.h"
#include "store/StandInBackend.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/StoreService.h"
#include "store/lobby/LobbyPackets.h"
#include "store/lobby/SteamLobby.h"

namespace app {
namespace {

// A lobby member without a window; an accepted challenge opens its session on the store link, and as
// side 1 it hosts and opens the character select on both machines.
class LobbyClient {
 public:
  LobbyClient(int port, const std::string& name, std::string version = std::string(sim::VERSION)) {
    auto backend = store::StandInBackend::connect(port, name);
    EXPECT_TRUE(backend) << (backend ? "" : backend.error());
    steam = std::make_unique<store::Steam>(backend ? std::move(backend).value() : nullptr);
    kestro_ = std::make_unique<store::SteamKestro>(*steam);
    kestro_->start();
    store::LobbyHooks hooks;
    hooks.version = [version] { return version; };
    hooks.assign_players = [this](std::int64_t own_side, std::int64_t side1, std::int64_t side2) {
      auto* layer = dynamic_cast<store::SteamLobbyPackets*>(lobby->packet_layer());
      ASSERT_NE(layer, nullptr);
      network.start_steam_mp(std::make_unique<net::StoreLink>(layer->packets(), lobby->own_id(),
                                                              own_side == 1 ? side2 : side1, own_side == 1),
                             "Ann");
      if (own_side == 1) host_sides_ = std::make_pair(side1, side2);
    };
    lobby = std::make_unique<store::SteamLobby>(*steam, *kestro_, std::move(hooks));
    lobby->start();
  }

  void frame() {
    if (paused) return;
    kestro_->process_frame();
    lobby->process_frame(16);
    network.update(16);
    if (host_sides_ && network.players.size() == 2 && !network.ids_synced) {
      network.rpc_("sync_ids", {engine::Dictionary{{1, host_sides_->first}, {2, host_sides_->second}}});
      network.begin_game();
    }
  }
  void write(const std::string& key, const std::string& value) {
    steam->setLobbyMemberData(lobby->LOBBY_ID, key, value);
  }

  std::unique_ptr<store::Steam> steam;
  // A paused client answers nothing.
  bool paused = false;

 private:
  std::unique_ptr<store::SteamKestro> kestro_;
  std::optional<std::pair<std::int64_t, std::int64_t>> host_sides_;

 public:
  std::unique_ptr<store::SteamLobby> lobby;
  net::Network network;
};

class LobbyRoomTest : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override {
    const engine::Expected<int> port = service_.start();
    ASSERT_TRUE(port) << port.error();
    port_ = *port;
    style_sheet_ = qApp->styleSheet();
    game = std::make_unique<Application>();
    game->set_store(port_, "zoe");
    game->start();
    game->view()->resize(GetParam());
    ASSERT_TRUE(run_until([&] { return game->main_window() != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(game->view()));
    mouse = std::make_unique<test::ViewMouse>(*game->view());
  }
  void TearDown() override {
    for (auto& client : clients)
      if (client->lobby) client->lobby->leave_Lobby();
    if (game && game->steam_lobby()) game->steam_lobby()->leave_Lobby();
    mouse.reset();
    game.reset();
    qApp->setStyleSheet(style_sheet_);
    clients.clear();
    service_.stop();
  }

  // The game's event loop and every client's frames until done() holds or the wait runs out.
  bool run_until(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit && !done(); ++i) {
      QApplication::processEvents();
      for (auto& client : clients) client->frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  void settle(int rounds = 60) {
    run_until([] { return false; }, rounds);
  }

  store::SteamLobby& lobby() { return *game->steam_lobby(); }
  // Hidden, the room waits on the window's shelf: the window's own lookup finds it there too.
  LobbyRoom* room() { return qobject_cast<LobbyRoom*>(game->main_window()->lobby_room()); }
  LobbyClient& add_client(const std::string& name, std::string version = std::string(sim::VERSION)) {
    clients.push_back(std::make_unique<LobbyClient>(port_, name, std::move(version)));
    return *clients.back();
  }

  // The game creates a lobby (its room opens) and each named client joins it by its code.
  void meet(const std::vector<std::string>& names) {
    lobby().create_lobby(store::LOBBY_AVAILABILITY::PUBLIC, 8);
    ASSERT_TRUE(run_until([&] { return lobby().connected() && !lobby().get_lobby_code().empty(); }));
    ASSERT_TRUE(run_until([&] { return room() && room()->isVisible(); }));
    for (const std::string& name : names)
      ASSERT_NO_FATAL_FAILURE(join(add_client(name), lobby().get_lobby_code()));
    ASSERT_TRUE(run_until([&] { return rows_shown(names.size() + 1); }));
    // The members' first writes rebuild the rows a few times more.
    settle(60);
    ASSERT_NO_FATAL_FAILURE(drain_store_events());
  }
  // Every store event already waiting for the game (the members' and its own last writes) has been
  // handled and the rows rebuilt from it. The store queues a member data write's update behind them
  // and hands the game its whole queue at once; a member list changed in that frame rebuilds the rows
  // on a later turn of the event loop, queued before anything queued after the frame. Rows rebuilt
  // between a click's press and release lose the click.
  void drain_store_events() {
    bool updated = false;
    const engine::ConnectionId on_update = lobby().lobby_data_update.connect(
        [&](std::int64_t, std::int64_t, std::int64_t) { updated = true; });
    lobby().steam().setLobbyMemberData(lobby().LOBBY_ID, "test_drain", std::to_string(++drains_));
    const bool handled = run_until([&] { return updated; });
    lobby().lobby_data_update.disconnect(on_update);
    ASSERT_TRUE(handled);
    const auto rebuilt = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [rebuilt] { *rebuilt = true; });
    ASSERT_TRUE(run_until([&] { return *rebuilt; }));
  }
  void join(LobbyClient& client, const std::string& code) {
    engine::Array found;
    client.lobby->lobby_match_list_received.connect([&](const engine::Array& ids) { found = ids; });
    client.lobby->request_lobby_list(code);
    ASSERT_TRUE(run_until([&] { return !found.empty(); }));
    client.lobby->join_lobby(found[0].as_int());
    ASSERT_TRUE(run_until(
        [&] { return client.lobby->connected() && lobby().get_lobby_member(client.lobby->own_id()); }));
    client.lobby->set_status(std::string(store::STATUS_IDLE));
  }
  bool rows_shown(std::size_t n) { return room() && room()->user_rows().size() == n; }

  // A real click in the middle of a control, as drawn on the scaled view.
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    mouse->click_at(widget, QRectF(widget->rect()).center());
    settle(5);
  }
  LobbyUser* row_of(LobbyClient& client) { return room()->user_row(client.lobby->own_id()); }
  LobbyUser* own_row() { return room()->user_row(lobby().own_id()); }

  std::unique_ptr<Application> game;
  std::unique_ptr<test::ViewMouse> mouse;
  std::vector<std::unique_ptr<LobbyClient>> clients;

 private:
  store::testing::ServedStoreService service_;
  int port_ = 0;
  QString style_sheet_;
  int drains_ = 0;
};

TEST_P(LobbyRoomTest, BothSidesSeeEachOthersRows) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyClient& ann = *clients[0];
  LobbyRoom& shown = *room();
  EXPECT_FALSE(game->main_window()->menus()->main_menu()->isVisible());
  EXPECT_EQ(shown.room_code()->text().toStdString(), lobby().get_lobby_code());
  // The code is its own colour.
  EXPECT_TRUE(shown.room_code()->styleSheet().contains(
      "#" + QString::fromStdString(lobby().get_lobby_code()).toLower()));
  ASSERT_TRUE(run_until([&] { return row_of(ann) && row_of(ann)->status_button()->isEnabled(); }));
  EXPECT_EQ(row_of(ann)->name_label()->text(), "ann");
  EXPECT_EQ(row_of(ann)->status_button()->text(), "challenge");
  EXPECT_TRUE(row_of(ann)->replay_challenge_button()->isVisible());
  EXPECT_FALSE(row_of(ann)->owner_icon()->isVisible());
  EXPECT_TRUE(own_row()->owner_icon()->isVisible());
  EXPECT_EQ(own_row()->status_button()->text(), "idle");
  EXPECT_FALSE(own_row()->replay_challenge_button()->isVisible());

  // The member's own room, on its own, lists both as well.
  Global ann_global(std::filesystem::path(game->global().data_dir()) / "ann");
  LobbyRoom ann_room(ann_global, *ann.lobby, ann.network);
  ann_room.resize(640, 360);
  ann_room.show();
  ASSERT_TRUE(run_until([&] { return ann_room.user_rows().size() == 2 && ann_room.handshake_made(); }));
  ASSERT_NE(ann_room.user_row(lobby().own_id()), nullptr);
  EXPECT_EQ(ann_room.user_row(lobby().own_id())->name_label()->text(), "zoe");
  EXPECT_TRUE(ann_room.user_row(lobby().own_id())->owner_icon()->isVisibleTo(&ann_room));
  EXPECT_FALSE(ann_room.lock_button()->isVisibleTo(&ann_room));
  EXPECT_FALSE(ann_room.settings_panel()->isEnabled() && ann_room.lock_button()->isVisibleTo(&ann_room));

  // A join and a leave are told in the room's chat, from the membership, once each.
  EXPECT_TRUE(shown.chat()->plain_text().contains(":: ann joined."));
  EXPECT_EQ(shown.chat()->plain_text().count(":: ann joined."), 1);
  ann.lobby->leave_Lobby();
  ASSERT_TRUE(run_until([&] { return rows_shown(1); }));
  settle(20);
  EXPECT_TRUE(shown.chat()->plain_text().contains(":: ann left."));
  EXPECT_EQ(shown.chat()->plain_text().count(":: ann left."), 1);
  EXPECT_EQ(shown.chat()->plain_text().count(":: ann joined."), 1);
}

// The room's chat is the lobby's: a member's line shows in the room, and a line typed there reaches
// the member.
TEST_P(LobbyRoomTest, TheRoomsChatCarriesLinesBothWays) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyClient& ann = *clients[0];
  std::vector<std::string> heard;
  ann.lobby->chat_message_received.connect(
      [&](std::int64_t, const std::string& line, const std::string&, const std::string&) { heard.push_back(line); });
  ASSERT_TRUE(ann.lobby->send_chat_message("hello zoe", ""));
  ASSERT_TRUE(run_until([&] { return room()->chat()->plain_text().contains("hello zoe"); }));
  click(room()->chat()->input());
  QTest::keyClicks(room()->chat()->input(), "hi ann");
  QTest::keyClick(room()->chat()->input(), Qt::Key_Return);
  ASSERT_TRUE(run_until([&] { return std::find(heard.begin(), heard.end(), "hi ann") != heard.end(); }));
  EXPECT_TRUE(run_until([&] { return room()->chat()->plain_text().contains("hi ann"); }));
}

// The room's chat sends on the hotkeys' send key, as the match's does: bound elsewhere, Enter sends
// nothing and the new key sends the line once.
TEST_P(LobbyRoomTest, TheRoomsChatSendsOnTheHotkeysSendKey) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyClient& ann = *clients[0];
  std::vector<std::string> heard;
  ann.lobby->chat_message_received.connect(
      [&](std::int64_t, const std::string& line, const std::string&, const std::string&) { heard.push_back(line); });
  Hotkeys& hotkeys = *game->hotkeys();
  // The bindings are the test run's player data: put back whatever happens here.
  const auto restore = qScopeGuard([&hotkeys] { hotkeys.reset_to_defaults(); });
  ASSERT_TRUE(hotkeys.rebind(Hotkeys::SEND_CHAT, Qt::Key_F5));
  ChatInputLine* input = room()->chat()->input();
  click(input);
  QTest::keyClicks(game->view(), "hi ann");
  QTest::keyClick(game->view(), Qt::Key_Return);
  settle(30);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(input->text(), "hi ann");
  QTest::keyClick(game->view(), Qt::Key_F5);
  ASSERT_TRUE(run_until([&] { return !heard.empty(); }));
  settle(30);
  EXPECT_EQ(heard, std::vector<std::string>{"hi ann"});
  EXPECT_TRUE(input->text().isEmpty());
}

// The member actions menu opens from another member's avatar with the lobby's items; its choices
// reach the lobby, and the row follows a mute or block at once.
TEST_P(LobbyRoomTest, TheAvatarOpensTheMemberMenuAndTheRowFollowsItsChoice) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyClient& ann = *clients[0];
  const std::int64_t ann_id = ann.lobby->own_id();
  ASSERT_TRUE(run_until([&] { return row_of(ann) != nullptr; }));
  QMenu* menu = room()->member_menu();
  const auto captions = [&] {
    std::vector<std::string> out;
    for (QAction* action : menu->actions())
      out.push_back(action->isSeparator() ? std::string("-") : action->text().toStdString());
    return out;
  };
  const auto choose = [&](const QString& text) {
    for (QAction* action : menu->actions())
      if (action->text() == text) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        settle(10);
        return;
      }
    ADD_FAILURE() << "no item " << text.toStdString();
  };
  const auto open_for = [&](LobbyUser* row) {
    ASSERT_NE(row, nullptr);
    click(row->avatar());
    ASSERT_TRUE(run_until([&] { return menu->isVisible(); }));
  };

  // The own avatar opens nothing.
  click(own_row()->avatar());
  EXPECT_FALSE(menu->isVisible());
  EXPECT_FALSE(lobby().is_lobby_user_popup_open_for(lobby().own_id()));

  ASSERT_NO_FATAL_FAILURE(open_for(row_of(ann)));
  EXPECT_EQ(captions(), (std::vector<std::string>{"Open Steam Profile", "Mute", "Block", "-",
                                                  "Transfer Ownership"}));
  EXPECT_TRUE(lobby().is_lobby_user_popup_open_for(ann_id));
  EXPECT_TRUE(row_of(ann)->avatar_border()->isVisible());
  choose("Mute");
  EXPECT_FALSE(menu->isVisible());
  EXPECT_TRUE(lobby().is_muted(ann_id));
  EXPECT_FALSE(lobby().is_lobby_user_popup_open_for(ann_id));
  ASSERT_NE(row_of(ann)->prefix_label(), nullptr);
  EXPECT_EQ(row_of(ann)->prefix_label()->text(), "[M] ");

  // Closed without a choice, the menu lets the lobby know.
  ASSERT_NO_FATAL_FAILURE(open_for(row_of(ann)));
  EXPECT_EQ(captions()[1], "Unmute");
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(run_until([&] { return !lobby().is_lobby_user_popup_open_for(ann_id); }));
  EXPECT_TRUE(lobby().is_muted(ann_id));

  // A block takes the mute's place; the badge says so, and the menu offers no mute any more.
  ASSERT_NO_FATAL_FAILURE(open_for(row_of(ann)));
  choose("Block");
  EXPECT_TRUE(lobby().is_blocked(ann_id));
  EXPECT_EQ(row_of(ann)->prefix_label()->text(), "[X] ");
  EXPECT_EQ(row_of(ann)->status_button()->text(), "blocked");
  EXPECT_FALSE(row_of(ann)->status_button()->isEnabled());
  ASSERT_NO_FATAL_FAILURE(open_for(row_of(ann)));
  EXPECT_EQ(captions(), (std::vector<std::string>{"Open Steam Profile", "Unblock", "-", "Transfer Ownership"}));
  choose("Unblock");
  EXPECT_FALSE(lobby().is_blocked(ann_id));
  EXPECT_EQ(row_of(ann)->prefix_label(), nullptr);

  // The owner hands the lobby over: the owner mark moves, and the menu no longer offers it.
  ASSERT_NO_FATAL_FAILURE(open_for(row_of(ann)));
  choose("Transfer Ownership");
  ASSERT_TRUE(run_until([&] { return row_of(ann) && row_of(ann)->owner_icon()->isVisibleTo(row_of(ann)); }));
  EXPECT_FALSE(own_row()->owner_icon()->isVisibleTo(own_row()));
  ASSERT_NO_FATAL_FAILURE(open_for(row_of(ann)));
  EXPECT_EQ(captions(), (std::vector<std::string>{"Open Steam Profile", "Mute", "Block"}));
  QTest::keyClick(menu, Qt::Key_Escape);
}

TEST_P(LobbyRoomTest, AChallengeAcceptedOpensTheCharacterSelectOnline) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyClient& ann = *clients[0];
  ASSERT_TRUE(run_until([&] { return row_of(ann) && row_of(ann)->status_button()->isEnabled(); }));
  click(row_of(ann)->status_button());
  EXPECT_TRUE(room()->send_challenge_dialog()->isVisible());
  ASSERT_TRUE(run_until([&] { return ann.lobby->CHALLENGER_STEAM_ID == lobby().own_id(); }));
  ann.lobby->accept_challenge();
  CharacterSelect* select = game->main_window()->menus()->character_select();
  ASSERT_TRUE(run_until([&] { return select->isVisible(); }));
  EXPECT_FALSE(select->singleplayer());
  EXPECT_FALSE(room()->isVisible());
  ASSERT_NE(game->global().online_session->store_link(), nullptr);
  EXPECT_EQ(game->global().online_session->store_link()->opponent_account(), ann.lobby->own_id());
}

TEST_P(LobbyRoomTest, AcceptingTheIncomingDialogOpensTheCharacterSelect) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyClient& ann = *clients[0];
  ann.lobby->challenge_user(*ann.lobby->get_lobby_member(lobby().own_id()));
  ASSERT_TRUE(run_until([&] { return room()->challenge_dialog()->isVisible(); }));
  EXPECT_EQ(room()->challenge_label()->text(), "ann has challenged you.");
  EXPECT_EQ(room()->decline_button()->text(), "decline");
  EXPECT_EQ(room()->challenge_sounds(), 1);
  {
    // A room made while the challenge is already on screen (a join at start-up) shows it too, and
    // leaves the player busy for it.
    LobbyRoom late(game->global(), lobby(), *game->global().online_session);
    late.show();
    settle(10);
    EXPECT_TRUE(late.challenge_dialog()->isVisible());
    EXPECT_EQ(late.challenge_label()->text(), "ann has challenged you.");
    EXPECT_EQ(lobby().get_status(), store::STATUS_BUSY);
  }
  click(room()->accept_button());
  CharacterSelect* select = game->main_window()->menus()->character_select();
  ASSERT_TRUE(run_until([&] { return select->isVisible(); }));
  EXPECT_FALSE(select->singleplayer());
  EXPECT_EQ(lobby().OPPONENT_ID, ann.lobby->own_id());
}

TEST_P(LobbyRoomTest, ASecondChallengeWaitsBehindTheOneOnScreen) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann", "bob"}));
  LobbyClient& ann = *clients[0];
  LobbyClient& bob = *clients[1];
  ann.lobby->challenge_user(*ann.lobby->get_lobby_member(lobby().own_id()));
  ASSERT_TRUE(run_until([&] { return room()->challenge_dialog()->isVisible(); }));
  bob.lobby->challenge_user(*bob.lobby->get_lobby_member(lobby().own_id()));
  settle(100);
  EXPECT_EQ(room()->challenge_label()->text(), "ann has challenged you.");
  click(room()->decline_button());
  ASSERT_TRUE(run_until([&] { return room()->challenge_dialog()->isVisible(); }));
  EXPECT_EQ(room()->challenge_label()->text(), "bob has challenged you.");
  // The one on screen is withdrawn: the dialog closes and the player is idle again.
  bob.lobby->cancel_challenge();
  ASSERT_TRUE(run_until([&] { return !room()->challenge_dialog()->isVisible(); }));
  ASSERT_TRUE(run_until([&] { return lobby().get_status() == store::STATUS_IDLE; }));
}

TEST_P(LobbyRoomTest, TheOwnButtonTogglesBusyForEveryone) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyClient& ann = *clients[0];
  click(own_row()->status_button());
  EXPECT_TRUE(game->global().lobby_busy_mode);
  EXPECT_EQ(own_row()->status_button()->text(), "busy");
  EXPECT_TRUE(own_row()->status_button()->styleSheet().contains(LobbyUser::BUSY_COLORS[0]));
  ASSERT_TRUE(run_until([&] {
    return ann.steam->getLobbyMemberData(ann.lobby->LOBBY_ID, lobby().own_id(), "status") == "busy";
  }));
  // A busy member is a badge on the other side: nobody can challenge it.
  Global ann_global(std::filesystem::path(game->global().data_dir()) / "ann");
  LobbyRoom ann_room(ann_global, *ann.lobby, ann.network);
  ann_room.show();
  ASSERT_TRUE(run_until([&] { return ann_room.user_row(lobby().own_id()) != nullptr; }));
  EXPECT_FALSE(ann_room.user_row(lobby().own_id())->status_button()->isEnabled());
  EXPECT_EQ(ann_room.user_row(lobby().own_id())->status_button()->text(), "busy");
  click(own_row()->status_button());
  EXPECT_FALSE(game->global().lobby_busy_mode);
  EXPECT_EQ(own_row()->status_button()->text(), "idle");
  ASSERT_TRUE(run_until([&] {
    return ann_room.user_row(lobby().own_id()) &&
           ann_room.user_row(lobby().own_id())->status_button()->isEnabled();
  }));
}

TEST_P(LobbyRoomTest, TheOwnersLockHoldsForTheRestOfTheLobby) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyRoom& shown = *room();
  ASSERT_TRUE(run_until([&] { return shown.lock_button()->isVisible(); }));
  EXPECT_TRUE(shown.settings_panel()->findChild<QWidget*>("TimerMode")->isEnabled());
  click(shown.lock_button());
  ASSERT_TRUE(shown.lock_dialog()->isVisible());
  click(shown.lock_cancel_button());
  EXPECT_FALSE(shown.lock_dialog()->isVisible());
  EXPECT_TRUE(shown.lock_button()->isVisible());
  click(shown.lock_button());
  click(shown.lock_confirm_button());
  EXPECT_FALSE(shown.lock_dialog()->isVisible());
  EXPECT_FALSE(shown.lock_button()->isVisible());
  EXPECT_FALSE(shown.settings_panel()->findChild<QWidget*>("TimerMode")->isEnabled());
  LobbyClient& ann = *clients[0];
  ASSERT_TRUE(run_until([&] { return ann.lobby->is_lobby_settings_locked(); }));
  // Later updates and a new showing do not bring the lock back.
  shown.hide();
  shown.show();
  settle(30);
  EXPECT_FALSE(shown.lock_button()->isVisible());
  EXPECT_FALSE(shown.settings_panel()->findChild<QWidget*>("TimerMode")->isEnabled());
}

TEST_P(LobbyRoomTest, AMemberWaitsForTheSettingsAndSeesAVersionMismatch) {
  // Another game's lobby, of another base version: the game joins it as a member.
  LobbyClient& old = add_client("old", "0.0.1");
  old.lobby->create_lobby(store::LOBBY_AVAILABILITY::PUBLIC, 4);
  ASSERT_TRUE(run_until([&] { return old.lobby->connected() && !old.lobby->get_lobby_code().empty(); }));
  // Until the owner's settings come, the room waits behind its loading overlay.
  old.paused = true;
  lobby().join_lobby(old.lobby->LOBBY_ID);
  ASSERT_TRUE(run_until([&] { return room() && room()->isVisible(); }));
  LobbyRoom& shown = *room();
  settle(30);
  EXPECT_TRUE(shown.lobby_loading_overlay()->isVisible());
  EXPECT_FALSE(shown.wrong_version_screen()->isVisible());
  EXPECT_FALSE(shown.handshake_made());
  old.paused = false;
  ASSERT_TRUE(run_until([&] { return shown.handshake_made(); }));
  EXPECT_FALSE(shown.lobby_loading_overlay()->isVisible());
  EXPECT_FALSE(shown.lock_button()->isVisible());
  ASSERT_TRUE(shown.wrong_version_screen()->isVisible());
  EXPECT_EQ(shown.wrong_version_label()->text(),
            QString("Mismatched versions. Make sure your game is fully updated, or you have the same mods "
                    "enabled.\n\nYour game: %1 \nThis lobby: 0.0.1")
                .arg(QString::fromStdString(std::string(sim::VERSION))));
  // The session's errors (the lobby's waits that ran out among them) show on the error line.
  game->global().online_session->game_error.emit(std::string(store::SETTINGS_TIMED_OUT_TEXT));
  EXPECT_EQ(shown.error_line()->text().toStdString(), store::SETTINGS_TIMED_OUT_TEXT);
  // Its quit leaves the lobby.
  click(shown.wrong_version_quit_button());
  EXPECT_FALSE(lobby().connected());
  ASSERT_TRUE(run_until(
      [&] { return !old.lobby->is_store_member(lobby().own_id()) || old.lobby->LOBBY_MEMBERS.size() == 1; }));
}

TEST_P(LobbyRoomTest, AMatchRowOffersSpectating) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann", "bob"}));
  LobbyClient& ann = *clients[0];
  LobbyClient& bob = *clients[1];
  const std::int64_t a = ann.lobby->own_id();
  const std::int64_t b = bob.lobby->own_id();
  // Two members in a running match, as their member data says; ann plays side 2. Bob writes his
  // fighter's scene, as a headless peer does.
  for (auto [client, opponent, side, character] : {std::tuple{&ann, b, "2", "Ninja"},
                                                   std::tuple{&bob, a, "1", "res://characters/wizard/Wizard"}}) {
    client->write("opponent_id", std::to_string(opponent));
    client->write("player_id", side);
    client->write("character", character);
    client->write("hp_pct", "250");
    client->write("game_started", "true");
    client->write("status", "fighting");
  }
  ASSERT_TRUE(run_until([&] { return room()->match_rows().size() == 1; }));
  settle(60);
  LobbyMatch* row = room()->match_rows().front();
  EXPECT_EQ(row->p1().steam_id, b);
  EXPECT_EQ(row->p2().steam_id, a);
  EXPECT_EQ(row->name_label(1)->text(), "bob");
  // Each fighter by its name, never by its scene's path.
  EXPECT_EQ(row->character_label(1)->text(), "Wizard");
  EXPECT_EQ(row->character_label(2)->text(), "Ninja");
  EXPECT_EQ(row->spectator_count(), 0);
  EXPECT_TRUE(row->count_label()->styleSheet().contains(LobbyMatch::COUNT_NONE_COLOR));
  // A health outside 0 to 100 is not drawn.
  EXPECT_FALSE(row->health_bar(1)->isVisible());
  ann.write("hp_pct", "40");
  bob.write("hp_pct", "100");
  ASSERT_TRUE(run_until([&] { return row->health_bar(1)->isVisible(); }));
  EXPECT_EQ(row->health_bar(1)->value(), 100);
  EXPECT_EQ(row->health_bar(2)->value(), 40);
  EXPECT_FALSE(row_of(ann)->status_button()->isEnabled());
  EXPECT_EQ(row_of(ann)->status_button()->text(), "fighting bob");

  settle(60);
  // The row fits its list.
  EXPECT_LE(row->width(), room()->match_list()->parentWidget()->width());
  // Neither fighter answers for now: the request stands.
  ann.paused = true;
  bob.paused = true;
  click(row->spectate_button());
  EXPECT_TRUE(room()->spectate_overlay()->isVisible());
  EXPECT_EQ(room()->spectate_status_label()->text(), "Requesting to spectate...");
  EXPECT_TRUE(lobby().REQUESTING_TO_SPECTATE == a || lobby().REQUESTING_TO_SPECTATE == b);
  settle(30);
  EXPECT_TRUE(room()->spectate_overlay()->isVisible());
  click(room()->spectate_cancel_button());
  EXPECT_FALSE(room()->spectate_overlay()->isVisible());
  EXPECT_EQ(lobby().REQUESTING_TO_SPECTATE, 0);
  // A fighter with no match to show declines: the overlay closes without a word.
  ann.paused = false;
  bob.paused = false;
  click(row->spectate_button());
  ASSERT_TRUE(run_until([&] { return !room()->spectate_overlay()->isVisible(); }));
  EXPECT_EQ(lobby().REQUESTING_TO_SPECTATE, 0);
}

// Two clients fighting each other in the lobby, as their member data says (`first` on side 1).
void fight(LobbyClient& first, LobbyClient& second) {
  for (auto [client, opponent, side] :
       {std::tuple{&first, second.lobby->own_id(), "1"}, std::tuple{&second, first.lobby->own_id(), "2"}}) {
    client->write("opponent_id", std::to_string(opponent));
    client->write("player_id", side);
    client->write("game_started", "true");
    client->write("status", "fighting");
  }
}

TEST_P(LobbyRoomTest, AMatchRowCountsOnlyItsOwnSpectators) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann", "bob", "s1", "s2", "s3", "s4", "s5"}));
  fight(*clients[0], *clients[1]);
  ASSERT_TRUE(run_until([&] { return room()->match_rows().size() == 1; }));
  struct Step {
    int watcher;  // the client that starts spectating
    int watched;  // whom: 0 ann, 1 bob, -1 the game's own player (outside the match)
    int count;
    const char* color;
    bool many;
  };
  const Step steps[] = {{2, 0, 1, LobbyMatch::COUNT_SOME_COLOR, false},
                        {3, 1, 2, LobbyMatch::COUNT_SOME_COLOR, false},
                        {6, -1, 2, LobbyMatch::COUNT_SOME_COLOR, false},
                        {4, 0, 3, LobbyMatch::COUNT_SOME_COLOR, false},
                        {5, 1, 4, LobbyMatch::COUNT_MANY_COLOR, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.watcher);
    LobbyClient& watcher = *clients[step.watcher];
    const std::int64_t watched = step.watched < 0 ? lobby().own_id() : clients[step.watched]->lobby->own_id();
    watcher.write("spectating_id", std::to_string(watched));
    watcher.write("status", "spectating");
    ASSERT_TRUE(run_until([&] {
      return room()->match_rows().size() == 1 &&
             room()->match_rows().front()->spectator_count() == step.count;
    }));
    settle(10);
    LobbyMatch* row = room()->match_rows().front();
    EXPECT_EQ(row->spectator_count(), step.count);
    EXPECT_EQ(row->count_label()->text(), QString::number(step.count));
    EXPECT_TRUE(row->count_label()->styleSheet().contains(step.color));
    EXPECT_EQ(row->many_icon_shown(), step.many);
  }
  // The spectators' own rows say whom they watch.
  EXPECT_EQ(row_of(*clients[2])->status_button()->text(), "spectating ann");
}

// A match row needs both fighters naming each other; what one member's data says alone lists nothing.
TEST_P(LobbyRoomTest, AMatchRowNeedsBothFightersNamingEachOther) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann", "bob", "cal"}));
  constexpr int NOBODY = -1;
  struct Case {
    const char* what;
    int names[3];  // whom ann, bob and cal name as opponent (a client index), or NOBODY
    std::vector<std::pair<int, int>> rows;  // side 1 and side 2 of each row, as client indexes
  };
  const Case cases[] = {
      {"one-sided", {1, 2, NOBODY}, {}},
      {"naming oneself", {0, NOBODY, NOBODY}, {}},
      {"a pair and a third naming one of it", {1, 2, 1}, {{1, 2}}},
      {"a pair", {1, 0, NOBODY}, {{0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) {
      LobbyClient& client = *clients[i];
      const bool fighting = c.names[i] != NOBODY;
      // The lower index takes side 1.
      client.write("opponent_id", fighting ? std::to_string(clients[c.names[i]]->lobby->own_id()) : "");
      client.write("player_id", fighting ? (i <= c.names[i] ? "1" : "2") : "");
      client.write("game_started", fighting ? "true" : "false");
      client.write("status", fighting ? "fighting" : "idle");
    }
    ASSERT_NO_FATAL_FAILURE(drain_store_events());
    std::vector<std::pair<std::int64_t, std::int64_t>> shown, expected;
    for (LobbyMatch* row : room()->match_rows()) shown.emplace_back(row->p1().steam_id, row->p2().steam_id);
    for (auto [side1, side2] : c.rows)
      expected.emplace_back(clients[side1]->lobby->own_id(), clients[side2]->lobby->own_id());
    EXPECT_EQ(shown, expected);
  }
}

TEST_P(LobbyRoomTest, BlockedAndMutedMembersCarryTheirMarks) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann", "bob"}));
  fight(*clients[0], *clients[1]);
  ASSERT_TRUE(run_until([&] { return room()->match_rows().size() == 1; }));
  settle(20);
  LobbyUser* ann = row_of(*clients[0]);
  EXPECT_EQ(ann->prefix_label(), nullptr);
  lobby().muted_users.insert(clients[0]->lobby->own_id());
  ann->init(ann->member());
  ASSERT_NE(ann->prefix_label(), nullptr);
  EXPECT_EQ(ann->prefix_label()->text(), "[M] ");
  EXPECT_TRUE(ann->status_button()->text().startsWith("fighting"));
  // Blocking a muted member replaces its mark, and the badge says "blocked" even while it fights.
  game->global().blocked_users.push_back(std::to_string(clients[0]->lobby->own_id()));
  ann->init(ann->member());
  ASSERT_NE(ann->prefix_label(), nullptr);
  EXPECT_EQ(ann->prefix_label()->text(), "[X] ");
  EXPECT_EQ(ann->findChildren<QLabel*>("BlockMutePrefix").size(), 1);
  EXPECT_EQ(ann->status_button()->text(), "blocked");
  EXPECT_FALSE(ann->status_button()->isEnabled());
  EXPECT_TRUE(ann->status_button()->styleSheet().contains(LobbyUser::BLOCKED_COLOR));
  EXPECT_FALSE(ann->replay_challenge_button()->isVisible());
  // The own row while fighting shows whom, disabled, in the theme's look.
  clients[1]->lobby->challenge_user(*clients[1]->lobby->get_lobby_member(lobby().own_id()));
  ASSERT_TRUE(run_until([&] { return room()->challenge_dialog()->isVisible(); }));
  click(room()->accept_button());
  ASSERT_TRUE(run_until([&] { return lobby().is_fighting(); }));
  own_row()->init(own_row()->member());
  EXPECT_EQ(own_row()->status_button()->text(), "fighting bob");
  EXPECT_FALSE(own_row()->status_button()->isEnabled());
  EXPECT_TRUE(own_row()->status_button()->styleSheet().isEmpty());
}

TEST_P(LobbyRoomTest, AHostileNameShowsAsText) {
  const std::string hostile = "<b>ev&il</b><img src=x>";
  ASSERT_NO_FATAL_FAILURE(meet({hostile}));
  LobbyClient& evil = *clients[0];
  ASSERT_TRUE(run_until([&] { return row_of(evil) != nullptr; }));
  EXPECT_EQ(row_of(evil)->name_label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(row_of(evil)->name_label()->text().toStdString(), hostile);
  evil.lobby->challenge_user(*evil.lobby->get_lobby_member(lobby().own_id()));
  ASSERT_TRUE(run_until([&] { return room()->challenge_dialog()->isVisible(); }));
  EXPECT_EQ(room()->challenge_label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(room()->challenge_label()->text().toStdString(), hostile + " has challenged you.");
  // The chat's notice escapes it too.
  EXPECT_TRUE(room()->chat()->plain_text().contains(QString::fromStdString(":: " + hostile + " joined.")));
}

TEST_P(LobbyRoomTest, AnIncomingReplayChallengeAndItsRefusalNotice) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyClient& ann = *clients[0];
  const engine::Dictionary replay{
      {"selected_characters", engine::Dictionary{{1, engine::Dictionary{{"name", "Ninja"}}},
                                                 {2, engine::Dictionary{{"name", "Wizard"}}}}}};
  ann.lobby->replay_challenge_user(*ann.lobby->get_lobby_member(lobby().own_id()), replay, 1);
  ASSERT_TRUE(run_until([&] { return room()->challenge_dialog()->isVisible(); }));
  EXPECT_TRUE(room()->incoming_is_replay_challenge());
  EXPECT_EQ(
      room()->challenge_label()->text(),
      QString("ann wants to replay-challenge you.\nNinja vs Wizard\nThey'd play P1 (Ninja) — you'd play "
              "P2 (Wizard)."));
  click(room()->decline_button());
  EXPECT_FALSE(room()->challenge_dialog()->isVisible());
  ASSERT_TRUE(run_until([&] { return ann.lobby->CHALLENGING_STEAM_ID == 0; }));

  // A custom character that is not installed here is refused without a dialog, with its name.
  engine::Variant reason;
  engine::Variant detail;
  ann.lobby->replay_challenge_declined.connect([&](const engine::Variant& r, const engine::Variant& d) {
    reason = r;
    detail = d;
  });
  const engine::Dictionary modded{
      {"selected_characters", engine::Dictionary{{1, engine::Dictionary{{"name", "F-someone__Mech"}}},
                                                 {2, engine::Dictionary{{"name", "Ninja"}}}}}};
  ann.lobby->replay_challenge_user(*ann.lobby->get_lobby_member(lobby().own_id()), modded, 2);
  ASSERT_TRUE(run_until([&] { return reason.is_string(); }));
  EXPECT_EQ(reason, engine::Variant("missing_mods"));
  EXPECT_EQ(detail, engine::Variant(engine::Array{engine::Variant("F-someone__Mech")}));
  EXPECT_FALSE(room()->challenge_dialog()->isVisible());
}

TEST_P(LobbyRoomTest, AnOutgoingReplayChallengePicksItsSide) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyClient& ann = *clients[0];
  std::vector<std::string> asked;
  room()->open_replay_picker = [&](const std::string& name) { asked.push_back(name); };
  const engine::Dictionary chars{{1, engine::Dictionary{{"name", "Ninja"}}},
                                 {2, engine::Dictionary{{"name", "Wizard"}}}};
  struct Case {
    const char* name;
    engine::Dictionary extra;
    bool restore;
  };
  const Case cases[] = {
      {"no clock", engine::Dictionary{{"timer_mode", "none"}, {"chess_timer_state", engine::Dictionary()}},
       false},
      {"increment with its clock",
       engine::Dictionary{{"timer_mode", "increment"}, {"chess_timer_state", engine::Dictionary()}}, true},
      {"an old chess clock",
       engine::Dictionary{{"chess_timer", true}, {"chess_timer_state", engine::Dictionary()}}, true},
      {"a clock without its state", engine::Dictionary{{"timer_mode", "chess"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Dictionary replay = c.extra.duplicate(true);
    replay.set("selected_characters", chars.duplicate(true));
    ASSERT_TRUE(
        run_until([&] { return row_of(ann) && row_of(ann)->replay_challenge_button()->isVisible(); }));
    click(row_of(ann)->replay_challenge_button());
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "ann");
    room()->on_replay_picked(replay);
    ASSERT_TRUE(room()->side_picker()->isVisible());
    EXPECT_EQ(room()->side_picker_label()->text(), "Pick your side\nNinja vs Wizard");
    EXPECT_EQ(room()->side_button(1)->text(), "P1 (Ninja)");
    EXPECT_EQ(room()->side_button(2)->text(), "P2 (Wizard)");
    EXPECT_EQ(room()->restore_timers_box()->isVisible(), c.restore);
    EXPECT_EQ(room()->restore_timers_box()->isChecked(), c.restore);
    if (!c.restore) {
      click(room()->side_cancel_button());
      EXPECT_FALSE(room()->side_picker()->isVisible());
      ASSERT_TRUE(run_until([&] { return !lobby().choosing_replay_challenge; }));
      ASSERT_NO_FATAL_FAILURE(drain_store_events());
      continue;
    }
    click(room()->side_button(2));
    EXPECT_FALSE(room()->side_picker()->isVisible());
    ASSERT_TRUE(run_until([&] { return ann.lobby->CHALLENGER_STEAM_ID == lobby().own_id(); }));
    ASSERT_TRUE(ann.lobby->REPLAY_FULL_DATA.is_dictionary());
    EXPECT_EQ(ann.lobby->REPLAY_FULL_DATA.as_dictionary().get("restore_timers", {}), engine::Variant(true));
    // The challenger plays the side it picked.
    EXPECT_EQ(ann.lobby->REPLAY_CHALLENGER_SIDE, 2);
    ann.lobby->decline_replay_challenge();
    ASSERT_TRUE(
        run_until([&] { return lobby().CHALLENGING_STEAM_ID == 0 && ann.lobby->CHALLENGER_STEAM_ID == 0; }));
    // Both have written their status back: the rows are rebuilt from it before the next click.
    ASSERT_NO_FATAL_FAILURE(drain_store_events());
  }
}

TEST_P(LobbyRoomTest, BackLeavesTheLobbyForTheMenus) {
  ASSERT_NO_FATAL_FAILURE(meet({"ann"}));
  LobbyClient& ann = *clients[0];
  int scenes = 0;
  QObject::connect(game.get(), &Application::main_scene_entered, [&] { ++scenes; });
  click(room()->back_button());
  EXPECT_FALSE(lobby().connected());
  // A new main scene, with its room hidden, and the member alone in the lobby.
  ASSERT_TRUE(run_until([&] { return scenes == 1; }));
  settle(10);
  ASSERT_NE(room(), nullptr);
  EXPECT_FALSE(room()->isVisible());
  ASSERT_TRUE(run_until([&] { return ann.steam->getNumLobbyMembers(ann.lobby->LOBBY_ID) == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LobbyRoomTest, ::testing::ValuesIn(test::WINDOW_SIZES),
                         test::window_size_name);

}  // namespace
}  // namespace app
