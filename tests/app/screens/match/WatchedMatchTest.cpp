// A relay room's match watched in the game window: the relay server on the loopback, two headless
// stillframe-sim peers playing in a room, and the window's relay lobby asking to spectate by
// the room's code. The watched match must reach the players' end hash without the spectator acting,
// and the watch's end must bring the relay lobby back.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "app/HeadlessPeer.h"
#include "app/core/Hotkeys.h"
#include "app/hud/HudLayer.h"
#include "app/hud/PlayerInfo.h"
#include "app/screens/lobby/relay/RelayLobby.h"
#include "app/screens/lobby/relay/WaitingRoom.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/match/WatchedMatch.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuFixture.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "net/Network.h"
#include "relay/RelayConfig.h"
#include "relay/RelayServer.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"
#include "tools/MatchCommandTestSupport.h"

namespace app::test {
namespace {

using tools::test::ScratchFolder;

using Peer = HeadlessPeer;

constexpr const char* ROOM_LINE = "^\\{\"room\":\"([A-Z]+)\"\\}";

std::string end_hash(const std::string& lines) {
  std::smatch found;
  return std::regex_search(lines, found, std::regex("\\{\"end\":true,[^\n]*\"hash\":\"([0-9a-f]+)\"\\}"))
             ? found[1].str()
             : std::string();
}

std::string hex(std::uint32_t hash) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

class WatchedMatchTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    start_relay();
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    window_ = new MainWindow(*global_, hotkeys_.get(), ui_.get(), &screen_);
    window_->show();
    QObject::connect(global_.get(), &Global::reload_requested, [this] { ++reloads_; });
  }
  void TearDown() override {
    delete window_;
    stop_relay();
  }
  // The relay server stillframe-relay runs, here on a thread of the test with the call rate raised:
  // headless peers play at the machine's speed, far above any player's rate (with the default rate
  // the server drops them as flooding).
  void start_relay() {
    relay::RelayConfig config;
    config.address = "127.0.0.1";
    config.port = 0;
    config.rate_per_second = 1e6;
    config.rate_burst = 1e6;
    relay_ = std::make_unique<relay::RelayServer>(config);
    ASSERT_TRUE(relay_->listen());
    url_ = "ws://127.0.0.1:" + std::to_string(relay_->port());
    relay_thread_ = std::thread([this] { relay_->run(); });
    global_->relay_url = url_;
  }
  void stop_relay() {
    if (!relay_) return;
    relay_->stop();
    relay_thread_.join();
    relay_.reset();
  }

  // The window's timers run the session, the lobby and the watch; the scene's frames are stepped
  // here, several a round, so a watched match plays faster than real time.
  bool pump(const std::function<bool()>& done, int limit_ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limit_ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      for (int i = 0; i < 8; ++i) {
        window_->scene()->process_frame(1.0 / 60.0);
        if (each_frame) each_frame();
      }
      if (done()) return true;
    }
    return false;
  }

  // Opens the relay lobby, names the spectator and asks to watch the room until the room lets it in
  // (a room without its second player declines, and the lobby goes back to browsing).
  bool spectate(const std::string& code) {
    window_->menus()->main_menu()->multiplayer_button()->click();
    RelayLobby* lobby = window_->relay_lobby();
    if (!pump([&] { return lobby->host_button()->isEnabled(); })) return false;
    lobby->name_edit()->setText("Watcher");
    QTest::keyClicks(lobby->room_code_edit(), QString::fromStdString(code));
    WatchedMatch* watch = window_->spectated();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
      if (!lobby->spectate_button()->isEnabled()) return false;
      lobby->spectate_button()->click();
      if (pump([&] { return watch->watching() || !lobby->room()->in_room_view(); }) && watch->watching())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::unique_ptr<relay::RelayServer> relay_;
  std::thread relay_thread_;
  std::string url_;
  std::unique_ptr<Hotkeys> hotkeys_;
  MainWindow* window_ = nullptr;
  int reloads_ = 0;
  std::function<void()> each_frame;
};

TEST_F(WatchedMatchTest, TheWatchedMatchReachesThePlayersEndHashAndTheLobbyComesBack) {
  const ScratchFolder host_folder("spectated-host"), guest_folder("spectated-guest");
  for (const int seed : {3, 8}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    if (seed != 3) {
      // The lobby again, in a new window, as the reload brings it.
      delete window_;
      window_ = new MainWindow(*global_, hotkeys_.get(), ui_.get(), &screen_);
      window_->show();
      // It opens once the last window has gone, on the next turn of the event loop.
      EXPECT_TRUE(pump([&] { return window_->relay_lobby()->isVisible(); }, 2000));
      EXPECT_FALSE(global_->return_to_multiplayer);
    }
    // Long enough that the spectator is in well before the end, even on a loaded machine.
    const std::string match = host_folder.write("match.json", tools::test::base_match_json(3000, 140, seed));
    const std::string random = " --random " + std::to_string(seed);
    Peer host(host_folder, "peer --relay " + url_ + " --create " + match + random);
    const std::string code = host.wait_for(ROOM_LINE);
    ASSERT_NE(code, "(none)") << host.err();
    Peer guest(guest_folder, "peer --relay " + url_ + " --room " + code + random);
    ASSERT_TRUE(spectate(code)) << host.err();

    MainScene* scene = window_->scene();
    WatchedMatch* watch = window_->spectated();
    // The spectator never acts: no panel opens; the HUD shows both fighters.
    bool panel_shown = false, both_shown = false;
    std::string hash;
    each_frame = [&] {
      for (std::int64_t side : {1, 2})
        if (scene->action_panel(side)->isVisible()) panel_shown = true;
      HudLayer* hud = scene->hud();
      if (hud->info_panel(1) && hud->info_panel(2) && hud->info_panel(1)->isVisible() &&
          hud->info_panel(2)->isVisible())
        both_shown = true;
      sim::Game* game = watch->watched_game();
      if (hash.empty() && game && game->game_finished) hash = hex(sim::match_state_hash(*game));
    };
    ASSERT_TRUE(pump([&] { return !hash.empty(); }, 60000))
        << "tick " << (scene->game() ? scene->game()->current_tick : -2) << " playback "
        << scene->replays().playback << " frames "
        << sim::highest_tick(scene->replays().frames(), 1).value_or(-1) << "/"
        << sim::highest_tick(scene->replays().frames(), 2).value_or(-1) << " net "
        << sim::highest_tick(window_->online()->network().relay_spectator_frames, 1).value_or(-1)
        << " waiting " << (scene->game() && scene->game()->is_waiting_on_player()) << " p1 "
        << (scene->game() ? scene->game()->p1_turn : false) << " p2 "
        << (scene->game() ? scene->game()->p2_turn : false) << " hosted " << host.out().size();
    each_frame = nullptr;
    EXPECT_TRUE(scene->ui_layer()->spectating());
    // The players' names, or their fighters' when the host sent none; never the spectator's.
    const engine::Variant users = scene->match_data().get("user_data");
    ASSERT_TRUE(users.is_dictionary());
    for (const char* side : {"p1", "p2"})
      EXPECT_NE(users.as_dictionary().get(side), engine::Variant("Watcher"));
    EXPECT_FALSE(panel_shown);
    EXPECT_TRUE(both_shown);
    const std::string played = host.finish();
    ASSERT_FALSE(end_hash(played).empty()) << played << host.err();
    EXPECT_EQ(hash, end_hash(played));
    guest.finish();

    // The match played to its end: nothing cut it short, and the lobby comes back after a moment.
    EXPECT_TRUE(watch->returning());
    EXPECT_TRUE(watch->end_text().isEmpty()) << watch->end_text().toStdString();
    const int before = reloads_;
    ASSERT_TRUE(pump([&] { return reloads_ > before; }, 10000));
    EXPECT_TRUE(global_->return_to_multiplayer);
    EXPECT_FALSE(global_->return_to_multiplayer_direct);
    EXPECT_FALSE(window_->online()->network().relay_spectating);
  }
}

TEST_F(WatchedMatchTest, QuittingTheWatchGoesBackToTheRelayLobby) {
  const ScratchFolder host_folder("spectated-quit-host"), guest_folder("spectated-quit-guest");
  const std::string match = host_folder.write("match.json", tools::test::base_match_json(3000, 140, 6));
  Peer host(host_folder, "peer --relay " + url_ + " --create " + match + " --random 6");
  const std::string code = host.wait_for(ROOM_LINE);
  ASSERT_NE(code, "(none)") << host.err();
  Peer guest(guest_folder, "peer --relay " + url_ + " --room " + code + " --random 6");
  window_->online()->network().received_spectator_match_data.connect(
      [&](const engine::Dictionary&) { guest.signal(SIGSTOP); });
  ASSERT_TRUE(spectate(code)) << host.err();
  UILayer* layer = window_->scene()->ui_layer();
  ASSERT_TRUE(pump([&] { return window_->spectated()->watched_game() != nullptr; }));
  // The spectator forfeits nothing: the pause panel offers Quit, which leaves for the relay lobby.
  layer->pause();
  EXPECT_FALSE(layer->will_forfeit());
  EXPECT_TRUE(layer->quit_button()->isVisible());
  const int before = reloads_;
  layer->quit_button()->click();
  EXPECT_GT(reloads_, before);
  EXPECT_TRUE(global_->return_to_multiplayer);
  EXPECT_FALSE(global_->return_to_multiplayer_direct);
  guest.signal(SIGKILL);
  guest.signal(SIGCONT);
}

// The playback key while watching: the watched match plays again from its start and then follows the
// room to the players' end.
TEST_F(WatchedMatchTest, ThePlaybackKeyReplaysTheWatchedMatchFromItsStart) {
  const ScratchFolder host_folder("spectated-playback-host"), guest_folder("spectated-playback-guest");
  const std::string match = host_folder.write("match.json", tools::test::base_match_json(3000, 140, 4));
  Peer host(host_folder, "peer --relay " + url_ + " --create " + match + " --random 4");
  const std::string code = host.wait_for(ROOM_LINE);
  ASSERT_NE(code, "(none)") << host.err();
  Peer guest(guest_folder, "peer --relay " + url_ + " --room " + code + " --random 4");
  ASSERT_TRUE(spectate(code)) << host.err();
  MainScene* scene = window_->scene();
  WatchedMatch* watch = window_->spectated();
  ASSERT_TRUE(pump([&] {
    const sim::Game* game = watch->watched_game();
    return game && game->current_tick > 60 && !scene->replays().playback && !game->game_finished;
  }));
  const std::int64_t watched_to = scene->game()->current_tick;
  bool replayed = false;
  std::string hash;
  each_frame = [&] {
    sim::Game* watched = watch->watched_game();
    if (hash.empty() && watched && watched->game_finished) hash = hex(sim::match_state_hash(*watched));
    // Before the end, whose own replay is not the key's.
    const sim::Game* game = scene->game();
    if (hash.empty() && game && scene->replays().playback && game->current_tick < watched_to) replayed = true;
  };
  QTest::keyClick(window_, Qt::Key_P);
  ASSERT_TRUE(pump([&] { return replayed; }, 10000)) << "tick " << scene->game()->current_tick;
  ASSERT_TRUE(pump([&] { return !hash.empty(); }, 60000));
  each_frame = nullptr;
  const std::string played = host.finish();
  ASSERT_FALSE(end_hash(played).empty()) << played << host.err();
  EXPECT_EQ(hash, end_hash(played));
  guest.finish();
}

// A watch that ends before the match does: the match plays what it was sent, stops there with the
// reason over it, and the lobby comes back.
struct CutShort {
  const char* what;
  bool relay_goes;  // else the host's peer goes
  const char* text;
};

class WatchedMatchCutShortTest : public WatchedMatchTest, public ::testing::WithParamInterface<CutShort> {};

TEST_P(WatchedMatchCutShortTest, PlaysWhatCameStopsShowsWhyAndReturnsToTheLobby) {
  const CutShort& c = GetParam();
  const ScratchFolder host_folder("spectated-cut-host"), guest_folder("spectated-cut-guest");
  const std::string match = host_folder.write("match.json", tools::test::base_match_json(3000, 140, 5));
  Peer host(host_folder, "peer --relay " + url_ + " --create " + match + " --random 5");
  const std::string code = host.wait_for(ROOM_LINE);
  ASSERT_NE(code, "(none)") << host.err();
  Peer guest(guest_folder, "peer --relay " + url_ + " --room " + code + " --random 5");
  // The guest holds still as the spectator is let in, so the match waits at a turn, unfinished.
  net::Network& network = window_->online()->network();
  network.received_spectator_match_data.connect([&](const engine::Dictionary&) { guest.signal(SIGSTOP); });
  ASSERT_TRUE(spectate(code)) << host.err();
  WatchedMatch* watch = window_->spectated();
  MainScene* scene = window_->scene();
  // At once, before the watched match has played what it was sent.
  if (c.relay_goes)
    stop_relay();
  else
    host.signal(SIGKILL);
  ASSERT_TRUE(pump([&] { return watch->returning(); }));
  EXPECT_EQ(watch->end_text().toStdString(), c.text);
  EXPECT_TRUE(watch->message_label()->isVisible());
  EXPECT_EQ(watch->message_label()->text().toStdString(), c.text);
  EXPECT_FALSE(network.relay_spectating);
  // It played every frame it had and stopped at the turn after them.
  sim::Game* game = watch->watched_game();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->game_finished);
  EXPECT_FALSE(scene->replays().playback);
  EXPECT_TRUE(game->is_waiting_on_player());
  for (int side : {1, 2})
    EXPECT_LE(sim::highest_tick(network.relay_spectator_frames, side).value_or(-1), game->current_tick);
  const std::int64_t tick = game->current_tick;
  const int before = reloads_;
  ASSERT_TRUE(pump([&] { return reloads_ > before; }, 10000));
  EXPECT_EQ(game->current_tick, tick);
  EXPECT_TRUE(global_->return_to_multiplayer);
  guest.signal(SIGKILL);
  guest.signal(SIGCONT);
}

INSTANTIATE_TEST_SUITE_P(Ends, WatchedMatchCutShortTest,
                         ::testing::Values(CutShort{"the host leaves", false, "The room was closed by Host."},
                                           CutShort{"the relay goes", true, "Server disconnected"}),
                         [](const ::testing::TestParamInfo<CutShort>& info) {
                           return info.param.relay_goes ? std::string("RelayGoes")
                                                        : std::string("HostLeaves");
                         });

}  // namespace
}  // namespace app::test
