// Two game windows, each with its own player data, meet in a room of a real relay server on a
// loopback port: a replay challenge picked in the replay browser starts the same online match on both,
// a challenge too large for one relay message is refused before it goes, and a player who leaves a
// match for the room finds the room, the opponent and the ready flags again in the next window. The
// character select, kept across reloads, opens online from a room in later windows as in the first.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "app/FreedMemory.h"
#include "app/core/Hotkeys.h"
#include "app/screens/lobby/relay/RelayLobby.h"
#include "app/screens/lobby/relay/WaitingRoom.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuFixture.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/replays/ReplayButton.h"
#include "app/screens/replays/ReplayFiles.h"
#include "app/screens/replays/ReplayWindow.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "net/Message.h"
#include "net/Network.h"
#include "relay/RelayServer.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/Version.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

// One copy of the game: its player data, its characters and its main window.
struct Player {
  std::unique_ptr<Global> own_global;
  Global* global = nullptr;
  std::unique_ptr<Hotkeys> hotkeys;
  MainWindow* window = nullptr;
  net::Network& network() const { return window->online()->network(); }
  RelayLobby* lobby() const { return window->relay_lobby(); }
  WaitingRoom* room() const { return window->relay_lobby()->room(); }
};

class RoomChallengeWiringTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    relay::RelayConfig config;
    config.address = "127.0.0.1";
    config.port = 0;
    server_ = std::make_unique<relay::RelayServer>(config);
    ASSERT_TRUE(server_->listen());
    url_ = "ws://127.0.0.1:" + std::to_string(server_->port());
    thread_ = std::thread([this] { server_->run(); });

    host_.global = global_.get();
    guest_.own_global = std::make_unique<Global>(fs::path(dir_.path().toStdString()) / "guest");
    guest_.global = guest_.own_global.get();
    ASSERT_TRUE(cache_base_fighter(*guest_.global));
    for (Player* p : {&host_, &guest_}) {
      p->global->relay_url = url_;
      p->hotkeys = std::make_unique<Hotkeys>(*p->global);
      open_window(*p);
    }
  }
  void TearDown() override {
    for (Player* p : {&host_, &guest_}) delete p->window;
    server_->stop();
    thread_.join();
  }
  // A new main window for the player, as the game builds one on each reload.
  void open_window(Player& p) {
    MainWindow* last = p.window;
    MainWindow::detach_character_select(*p.global);
    p.window = new MainWindow(*p.global, p.hotkeys.get(), nullptr, &screen_);
    p.window->show();
    delete last;
  }
  // The windows' own timers run the sessions and screens; the scenes are stepped here, as the game's
  // frame signal does.
  bool pump(const std::function<bool()>& done, int ms = 8000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      for (Player* p : {&host_, &guest_})
        if (p->window) p->window->scene()->process_frame(1.0 / 60.0);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // The host opens a room from the main menu's multiplayer button; the guest joins it by its code.
  void meet_in_room() {
    for (Player* p : {&host_, &guest_}) {
      p->window->menus()->main_menu()->multiplayer_button()->click();
      ASSERT_TRUE(pump([&] { return p->lobby()->host_button()->isEnabled(); }));
    }
    host_.lobby()->name_edit()->setText("Hana");
    host_.lobby()->host_button()->click();
    ASSERT_TRUE(pump([&] { return host_.room()->in_room_view(); }));
    guest_.lobby()->name_edit()->setText("Gil");
    guest_.lobby()->room_code_edit()->setText(host_.room()->current_room_code());
    guest_.lobby()->join_button()->setEnabled(true);
    guest_.lobby()->join_button()->click();
    ASSERT_TRUE(both_can_challenge());
    // A working feature, named as one.
    EXPECT_EQ(host_.room()->challenge_button()->text(), "Replay Challenge");
  }
  bool both_can_challenge() {
    return pump([&] {
      return host_.room()->challenge_button()->isVisible() && guest_.room()->challenge_button()->isVisible();
    });
  }
  // A short real match of the base fighters saved in the player's replay folder.
  void record_replay(Player& p, const std::string& name) {
    QWidget stage;
    MainScene scene(*p.global, stage, nullptr, p.global->data_dir());
    const fs::path match = p.global->data_dir() / "match.json";
    write_bytes(match, R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
      "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600})");
    ASSERT_TRUE(scene.open_match_file(match));
    const auto run_to_turn = [&] {
      for (int i = 0; i < 3000 && !(scene.game()->p1_turn && scene.game()->p2_turn); ++i)
        scene.physics_frame();
    };
    run_to_turn();
    scene.game()->p1()->on_action_selected("DashForward", {}, {});
    scene.game()->p2()->on_action_selected("DashBackward", {}, {});
    for (int i = 0; i < 5; ++i) scene.physics_frame();
    run_to_turn();
    ASSERT_TRUE(scene.replays().save_replay(scene.match_data(), name));
  }

  std::unique_ptr<relay::RelayServer> server_;
  std::thread thread_;
  std::string url_;
  Player host_, guest_;
};

TEST_F(RoomChallengeWiringTest, APickedReplayChallengeStartsTheSameOnlineMatchOnBothMachines) {
  record_replay(host_, "pick");
  meet_in_room();
  // The browser covers the room while the host picks; its cancel goes back to the room, not to the
  // main menu.
  ReplayWindow* browser = host_.window->replay_browser();
  host_.room()->challenge_button()->click();
  ASSERT_TRUE(browser->isVisible());
  EXPECT_FALSE(host_.lobby()->isVisible());
  browser->cancel_button()->click();
  EXPECT_FALSE(browser->isVisible());
  EXPECT_TRUE(host_.lobby()->isVisible());
  EXPECT_FALSE(host_.global->reloading);
  // The room comes back with the side picker once a replay is picked.
  host_.room()->challenge_button()->click();
  ASSERT_TRUE(browser->isVisible());
  ASSERT_TRUE(pump([&] { return !browser->rows_in_order().empty(); }));
  browser->rows_in_order()[0]->button()->click();
  ASSERT_TRUE(host_.lobby()->isVisible());
  EXPECT_FALSE(browser->isVisible());
  ASSERT_TRUE(host_.room()->side_picker()->isVisible());
  const engine::Dictionary picked_frames = host_.window->scene()->replays().frames().duplicate(true);
  host_.room()->side_button(2)->click();

  ASSERT_TRUE(pump([&] { return guest_.room()->incoming_dialog()->isVisible(); }));
  EXPECT_TRUE(guest_.room()->incoming_label()->text().startsWith("Hana wants to replay-challenge you."));
  guest_.room()->accept_button()->click();

  ASSERT_TRUE(pump([&] { return host_.window->scene()->game() && guest_.window->scene()->game(); }));
  for (Player* p : {&host_, &guest_}) {
    const engine::Dictionary& data = p->window->scene()->match_data();
    EXPECT_EQ(data.get("replay_challenge"), engine::Variant(true));
    EXPECT_EQ(data.get("seed"), engine::Variant(5));
    EXPECT_EQ(data.get("user_data").as_dictionary().get("p2"), engine::Variant("Hana"));
    EXPECT_EQ(data.get("user_data").as_dictionary().get("p1"), engine::Variant("Gil"));
    EXPECT_TRUE(p->window->scene()->ui_layer()->online());
    EXPECT_FALSE(p->lobby()->isVisible());
  }
  // The challenger plays the side it chose; both replay the picked record.
  EXPECT_EQ(host_.network().player_id, 2);
  EXPECT_EQ(guest_.network().player_id, 1);
  EXPECT_EQ(guest_.window->scene()->replays().frames().get(1), picked_frames.get(1));
  EXPECT_EQ(host_.window->scene()->replays().frames().get(2), picked_frames.get(2));
}

TEST_F(RoomChallengeWiringTest, AChallengeTooLargeForOneRelayMessageIsRefusedBeforeItGoes) {
  meet_in_room();
  int heard = 0;
  guest_.network().relay_replay_challenge_received.connect(
      [&](const std::string&, const engine::Dictionary&, std::int64_t) { ++heard; });
  std::mt19937 random(3);
  const auto match_with_noise = [&](std::size_t bytes) {
    // Random bytes do not deflate: the packed challenge is about as large as they are.
    engine::Bytes noise(bytes);
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
    engine::Dictionary data = replay_match_data(BASE_FIGHTER, BASE_FIGHTER);
    data.set("version", std::string(sim::VERSION));
    data.set("notes", noise);
    return data;
  };
  const struct {
    std::size_t bytes;
    bool arrives;
  } cases[] = {
      // Past what any other call may carry, within one relay message.
      {200u << 10, true},
      {net::MAX_RELAY_MESSAGE_BYTES, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    heard = 0;
    host_.window->scene()->replays().replace_frames(sim::empty_replay_frames());
    host_.room()->challenge.send(match_with_noise(c.bytes), 1);
    if (c.arrives) {
      ASSERT_TRUE(pump([&] { return heard == 1; }));
      guest_.room()->decline_button()->click();
      ASSERT_TRUE(pump([&] { return host_.room()->incoming_dialog()->isVisible(); }));
      EXPECT_EQ(host_.room()->incoming_label()->text(), "Replay challenge declined.");
    } else {
      ASSERT_TRUE(host_.room()->incoming_dialog()->isVisible());
      EXPECT_TRUE(host_.room()->incoming_label()->text().startsWith(
          "This replay is too large for a replay challenge ("));
      EXPECT_TRUE(host_.room()->incoming_label()->text().endsWith("KiB packed, at most 1023 KiB)."));
      EXPECT_TRUE(host_.network().relay_replay_data.is_nil());
      // Nothing went out: the room goes on as before.
      EXPECT_FALSE(pump([&] { return heard > 0; }, 500));
    }
    host_.room()->decline_button()->click();
    EXPECT_FALSE(host_.room()->incoming_dialog()->isVisible());
  }
}

TEST_F(RoomChallengeWiringTest, LeavingAMatchForTheRoomKeepsTheRoomAndTheOpponent) {
  meet_in_room();
  // A match between the two, started as a challenge from an empty record.
  guest_.window->scene()->replays().replace_frames(sim::empty_replay_frames());
  engine::Dictionary data = replay_match_data(BASE_FIGHTER, BASE_FIGHTER);
  data.set("stage_width", 1100);
  data.set("game_length", 600);
  guest_.room()->challenge.send(data, 1);
  ASSERT_TRUE(pump([&] { return host_.network().relay_replay_challenge_pending; }));
  host_.room()->accept_button()->click();
  ASSERT_TRUE(pump([&] { return host_.window->scene()->game() && guest_.window->scene()->game(); }));
  net::Network* host_session = &host_.network();
  const QString code = host_.room()->current_room_code();

  // The guest quits the match (giving it up) for the room; the game builds the next window on reload.
  guest_.window->scene()->ui_layer()->_on_quit_button_pressed();
  ASSERT_TRUE(guest_.global->return_to_multiplayer);
  net::Network* guest_session = &guest_.network();
  open_window(guest_);
  EXPECT_EQ(&guest_.network(), guest_session);
  ASSERT_TRUE(pump([&] { return guest_.lobby()->isVisible() && guest_.room()->in_room_view(); }));
  EXPECT_EQ(guest_.room()->current_room_code(), code);
  EXPECT_EQ(guest_.network().players.size(), 2u);
  EXPECT_EQ(guest_.network().game, nullptr);
  EXPECT_FALSE(guest_.global->return_to_multiplayer);
  // Its flag reaches the host, still in the match, which keeps it for its own way back.
  ASSERT_TRUE(pump([&] { return host_session->peer_ready; }));

  host_.window->scene()->ui_layer()->_on_quit_button_pressed();
  open_window(host_);
  EXPECT_EQ(&host_.network(), host_session);
  ASSERT_TRUE(
      pump([&] { return host_.room()->in_room_view() && host_.room()->start_button()->isEnabled(); }));
  EXPECT_EQ(host_.room()->ready_button()->text(), "ready (2/2)");
  // Both rooms count the same flags once the host's way back has reached the guest.
  EXPECT_TRUE(pump([&] { return guest_.room()->ready_button()->text() == "ready (2/2)"; }));
  EXPECT_TRUE(both_can_challenge());

  // A reload that is not a way back starts with a session of its own.
  open_window(guest_);
  EXPECT_NE(&guest_.network(), guest_session);
  EXPECT_FALSE(guest_.network().multiplayer_active);
  EXPECT_FALSE(guest_.lobby()->isVisible());
}

TEST_F(RoomChallengeWiringTest, TheKeptSelectOpensOnlineFromTheRoomAfterReloads) {
  for (Player* p : {&host_, &guest_}) {
    open_window(*p);
    open_window(*p);
  }
  // What the first windows held is taken again, as the running game takes it.
  const FreedMemory freed(sizeof(MenuLayer));
  meet_in_room();
  ASSERT_TRUE(pump([&] { return host_.room()->start_button()->isEnabled(); }));
  host_.room()->start_button()->click();
  ASSERT_TRUE(pump([&] {
    return host_.window->menus()->character_select()->isVisible() &&
           guest_.window->menus()->character_select()->isVisible();
  }));
  for (Player* p : {&host_, &guest_}) {
    EXPECT_FALSE(p->window->menus()->character_select()->singleplayer());
    ASSERT_NE(p->window->menus()->settings_panel(), nullptr);
    EXPECT_FALSE(p->window->menus()->settings_panel()->singleplayer);
  }
}

}  // namespace
}  // namespace app::test
