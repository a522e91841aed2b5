// The game and a headless lobby client in one process against the stand-in store: an accepted store
// challenge opens the game's character select online, over the store link, whichever side hosts, and
// does so after reloads of the main scene too (the select is kept across them).
#include <gtest/gtest.h>

#include <QApplication>
#include <QSize>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "app/FreedMemory.h"
#include "app/ScaledWindowFixture.h"
#include "app/core/Global.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "app/shell/Application.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "net/Network.h"
#include "net/store/StoreLink.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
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

// A lobby member without a window: its lobby's accepted challenge opens its own session on the store
// link; as side 1 it hosts, gives the lobby's sides and opens the character select on both machines.
class LobbyClient {
 public:
  // Connects as "ann" and builds the store parts in the order they refer to each other: steam,
  // then kestro, then lobby. A failed connection is recorded with EXPECT, as GoogleTest's fatal
  // assertions cannot be used in a constructor; the client then goes on with a null backend, and
  // the test fails on that record.
  explicit LobbyClient(int port) {
    auto backend = store::StandInBackend::connect(port, "ann");
    EXPECT_TRUE(backend) << (backend ? "" : backend.error());
    if (backend)
      steam_ = std::make_unique<store::Steam>(std::move(backend).value());
    else
      steam_ = std::make_unique<store::Steam>(nullptr);
    kestro_ = std::make_unique<store::SteamKestro>(*steam_);
    kestro_->start();
    store::LobbyHooks hooks;
    hooks.version = [] { return std::string(sim::VERSION); };
    // Only a client on side 1 keeps the sides. Nothing is sent to the other machine here, because
    // its session may not have registered yet; frame() does that once both players are known.
    hooks.assign_players = [this](std::int64_t own_side, std::int64_t side1, std::int64_t side2) {
      open_link(own_side, side1, side2);
      if (own_side == 1) host_sides_ = std::make_pair(side1, side2);
    };
    // Leaves host_sides_ empty, so after a replay challenge frame() neither syncs ids nor opens a
    // character select. The match data handed over is not needed here.
    hooks.assign_players_for_replay_challenge = [this](const engine::Dictionary&, std::int64_t own_side,
                                                       std::int64_t side1, std::int64_t side2) {
      open_link(own_side, side1, side2);
    };
    // Reads the member when the lobby asks, so a test can fill frames long after the client was
    // built.
    hooks.replay_frames = [this] { return frames; };
    lobby = std::make_unique<store::SteamLobby>(*steam_, *kestro_, std::move(hooks));
    lobby->start();
    // Counted rather than flagged, so that a test can tell one opening of the select from two.
    network.start_game.connect([this] { ++select_opened; });
  }

  // Opens this client's session towards the other side. With own_side 1 the opponent is side2 and
  // the last link argument is true, which makes this end the host; with own_side 2 the opponent is
  // side1 and this end joins.
  void open_link(std::int64_t own_side, std::int64_t side1, std::int64_t side2) {
    // The link needs the packets object that only this kind of packet layer offers. With another
    // layer the cast gives null, and the assertion ends this function before a session is started.
    auto* layer = dynamic_cast<store::SteamLobbyPackets*>(lobby->packet_layer());
    ASSERT_NE(layer, nullptr);
    network.start_steam_mp(std::make_unique<net::StoreLink>(layer->packets(), lobby->own_id(),
                                                            own_side == 1 ? side2 : side1, own_side == 1),
                           "Ann");
  }

  // One step of the client, called by run_until() between rounds of the game's event loop. The
  // step passed on is a fixed 16, however much time has really gone by.
  void frame() {
    kestro_->process_frame();
    lobby->process_frame(16);
    network.update(16);
    // Waits for both players, since ids sent earlier would miss a side that has not registered.
    // host_sides_ is never cleared, so the ids_synced test is what keeps later frames from
    // starting the game again.
    if (host_sides_ && network.players.size() == 2 && !network.ids_synced) {
      network.rpc_("sync_ids", {engine::Dictionary{{1, host_sides_->first}, {2, host_sides_->second}}});
      network.begin_game();
    }
  }

  // In this order: the session's link goes before the lobby's packets, the lobby before the store.
 private:
  // Members are destroyed in reverse order of declaration: network first, then lobby, kestro_ and
  // steam_. Moving one of them changes that order and could leave the link with packets of a lobby
  // that is gone.
  std::unique_ptr<store::Steam> steam_;
  std::unique_ptr<store::SteamKestro> kestro_;
  // Set only when this client is side 1 of a plain challenge; while it is empty, frame() leaves
  // starting the game to the other end.
  std::optional<std::pair<std::int64_t, std::int64_t>> host_sides_;

 public:
  std::unique_ptr<store::SteamLobby> lobby;
  net::Network network;
  int select_opened = 0;
  // What a replay challenge from here sends.
  engine::Dictionary frames;
};

// Runs the game's event loop and the client's frames until done() holds or the wait runs out.
template <typename Done>
bool run_until(LobbyClient& client, Done done) {
  // The condition is tested before each round, so one that already holds costs nothing. 3000
  // rounds with a 2 ms sleep give at least 6 seconds before the wait runs out.
  for (int i = 0; i < 3000 && !done(); ++i) {
    // The game and the client take turns on this one thread, so neither may block waiting for the
    // other; any wait in these tests has to go through this loop.
    QApplication::processEvents();
    client.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Asked once more, so that a condition met in the very last round still counts.
  return done();
}

// The stand-in store, the game at a window size and the client, met in a lobby the game made.
class StoreMeeting {
 protected:
  // Brings both members into one lobby. A fatal assertion ends only this function, so callers wrap
  // it in ASSERT_NO_FATAL_FAILURE to keep from running on with half a meeting.
  void meet(QSize size) {
    const engine::Expected<int> port = service_.start();
    ASSERT_TRUE(port) << port.error();
    // The game themes the whole application; the other tests run on Qt's own look again after this.
    style_sheet_ = qApp->styleSheet();
    game = std::make_unique<Application>();
    game->set_store(*port, "zoe");
    game->start();
    game->view()->resize(size);
    client = std::make_unique<LobbyClient>(*port);
    // The window does not exist right after start(); the lobby is used only once it does.
    ASSERT_TRUE(run_until(*client, [&] { return game->main_window() != nullptr; }));
    store::SteamLobby& lobby = *game->steam_lobby();
    lobby.create_lobby(store::LOBBY_AVAILABILITY::PUBLIC, 4);
    // The code is waited for as well as the connection, because the client's search below is made
    // with it.
    ASSERT_TRUE(run_until(*client, [&] { return lobby.connected() && !lobby.get_lobby_code().empty(); }));
    engine::Array found;
    client->lobby->lobby_match_list_received.connect([&](const engine::Array& ids) { found = ids; });
    client->lobby->request_lobby_list(lobby.get_lobby_code());
    ASSERT_TRUE(run_until(*client, [&] { return !found.empty(); }));
    // The search was for the game's own code and the wait ensured a non-empty list, so its first
    // entry is the lobby to join.
    client->lobby->join_lobby(found[0].as_int());
    game_id = lobby.own_id();
    client_id = client->lobby->own_id();
    // Each side must list the other before a test begins, as the tests dereference the result of
    // get_lobby_member() without a check.
    ASSERT_TRUE(run_until(*client, [&] {
      return client->lobby->get_lobby_member(game_id) && lobby.get_lobby_member(client_id);
    }));
  }
  // Undoes meet() at whatever point it ended, hence the null checks. Both members leave while the
  // service still runs, and the service stops last, after everything connected to it is gone.
  void part() {
    if (client && client->lobby) client->lobby->leave_Lobby();
    if (game && game->steam_lobby()) game->steam_lobby()->leave_Lobby();
    game.reset();
    // Put back only after the game is destroyed, so nothing it does while closing can undo it.
    qApp->setStyleSheet(style_sheet_);
    client.reset();
    service_.stop();
  }

  std::unique_ptr<Application> game;
  std::unique_ptr<LobbyClient> client;
  // Both ids stay 0 until meet() has joined the lobby; the tests build the expected sides from
  // them.
  std::int64_t game_id = 0;
  std::int64_t client_id = 0;

 private:
  // Declared after the game and the client, so it would be destroyed before them. That is why
  // part() has to reset both explicitly first.
  store::testing::ServedStoreService service_;
  QString style_sheet_;
};

struct Challenge {
  const char* name;
  bool game_challenges;  // else the client challenges and the game accepts
};

// GoogleTest runs TearDown() after a fatal assertion in the test body too, so the two are parted
// whichever check ended the test.
class StoreSession : public StoreMeeting, public ::testing::TestWithParam<std::tuple<Challenge, QSize>> {
 protected:
  void TearDown() override { part(); }
};

TEST_P(StoreSession, AnAcceptedChallengeOpensTheCharacterSelectOverTheStore) {
  const Challenge challenge = std::get<0>(GetParam());
  ASSERT_NO_FATAL_FAILURE(meet(std::get<1>(GetParam())));
  store::SteamLobby& lobby = *game->steam_lobby();
  // The local name hides the member of the same name, so the body uses a reference where the
  // fixture holds a pointer.
  LobbyClient& client = *this->client;
  if (challenge.game_challenges) {
    lobby.challenge_user(*lobby.get_lobby_member(client_id));
    // Accepting makes sense only once the challenge has arrived, which shows when the accepting
    // lobby names the challenger.
    ASSERT_TRUE(run_until(client, [&] { return client.lobby->CHALLENGER_STEAM_ID == game_id; }));
    client.lobby->accept_challenge();
  } else {
    client.lobby->challenge_user(*client.lobby->get_lobby_member(game_id));
    ASSERT_TRUE(run_until(client, [&] { return lobby.CHALLENGER_STEAM_ID == client_id; }));
    lobby.accept_challenge();
  }

  CharacterSelect* select = game->main_window()->menus()->character_select();
  // Both ends are needed: the game shows its select, and the client, having no window, only counts
  // the start.
  ASSERT_TRUE(run_until(client, [&] { return select->isVisible() && client.select_opened > 0; }));
  EXPECT_FALSE(select->singleplayer());
  const std::shared_ptr<net::Network> session = game->global().online_session;
  ASSERT_TRUE(session);
  ASSERT_NE(session->store_link(), nullptr);
  EXPECT_EQ(session->store_link()->opponent_account(), client_id);
  // The challenger is side 1 and hosts; both sessions hold the lobby's sides.
  const std::int64_t side1 = challenge.game_challenges ? game_id : client_id;
  // When the game challenges, the expected map is 1 to game_id and 2 to client_id; when the client
  // does, the two are swapped.
  const std::int64_t side2 = challenge.game_challenges ? client_id : game_id;
  const std::map<std::int64_t, std::int64_t> sides{{1, side1}, {2, side2}};
  EXPECT_EQ(session->is_host(), challenge.game_challenges);
  EXPECT_EQ(session->network_ids, sides);
  EXPECT_EQ(client.network.network_ids, sides);
  // Each session must play the side that its own lobby handed out, checked on both machines.
  EXPECT_EQ(session->player_id, lobby.PLAYER_SIDE);
  EXPECT_EQ(client.network.player_id, client.lobby->PLAYER_SIDE);
  // The wait above is content with one or more; this demands that the select was opened exactly
  // once.
  EXPECT_EQ(client.select_opened, 1);

  // The game's own pick reaches the client over the store link.
  std::optional<std::int64_t> picked;
  client.network.character_selected.connect(
      [&](std::int64_t side, const engine::Variant&, const engine::Variant&) { picked = side; });
  // Made directly on the session, without a button, so the check concerns the link alone. The side
  // that arrives must be the game's: 1 when it challenged, 2 when it accepted.
  session->select_character(engine::Dictionary{{"name", "Ninja"}}, engine::Variant());
  ASSERT_TRUE(run_until(client, [&] { return picked.has_value(); }));
  EXPECT_EQ(*picked, lobby.PLAYER_SIDE);
}

TEST_P(StoreSession, AChallengeAfterReloadsOpensTheKeptSelectOnline) {
  ASSERT_NO_FATAL_FAILURE(meet(std::get<1>(GetParam())));
  LobbyClient& client = *this->client;
  CharacterSelect* select = game->main_window()->menus()->character_select();
  for (int reload = 0; reload < 2; ++reload) {
    const MainWindow* last = game->main_window();
    // A reload still pending is let through first, so that each of the two passes asks for one of
    // its own.
    ASSERT_TRUE(run_until(client, [&] { return !game->global().reload_pending; }));
    game->global().reload();
    ASSERT_TRUE(run_until(client, [&] { return game->main_window() != last; }));
  }
  // The very same object must sit in the new window. The rest of the test relies on it, as it goes
  // on using the pointer taken before the reloads.
  ASSERT_EQ(game->main_window()->menus()->character_select(), select);
  // Once the last window is gone, what it held is taken again, as the running game takes it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The line above carries out deletions left by deleteLater(); without it the old menu layer
  // could still be alive at this point. The object stays in scope until the test ends.
  const test::FreedMemory freed(sizeof(MenuLayer));
  store::SteamLobby& lobby = *game->steam_lobby();
  if (std::get<0>(GetParam()).game_challenges) {
    lobby.challenge_user(*lobby.get_lobby_member(client_id));
    ASSERT_TRUE(run_until(client, [&] { return client.lobby->CHALLENGER_STEAM_ID == game_id; }));
    client.lobby->accept_challenge();
  } else {
    client.lobby->challenge_user(*client.lobby->get_lobby_member(game_id));
    ASSERT_TRUE(run_until(client, [&] { return lobby.CHALLENGER_STEAM_ID == client_id; }));
    lobby.accept_challenge();
  }
  ASSERT_TRUE(run_until(client, [&] { return select->isVisible() && client.select_opened > 0; }));
  EXPECT_FALSE(select->singleplayer());
  // Looked up through the current window, so this checks that the new window's settings panel
  // agrees with the kept select about being online.
  ASSERT_NE(game->main_window()->menus()->settings_panel(), nullptr);
  EXPECT_FALSE(game->main_window()->menus()->settings_panel()->singleplayer);
}

// Takes only a window size, because here it is the client that challenges in every run.
class StoreReplaySession : public StoreMeeting, public ::testing::TestWithParam<QSize> {
 protected:
  void TearDown() override { part(); }
};

// The client's replay challenge, accepted in the game, starts the replay's match there online with the
// client's frames played back.
TEST_P(StoreReplaySession, AnAcceptedReplayChallengeStartsItsMatchOverTheStore) {
  ASSERT_NO_FATAL_FAILURE(meet(GetParam()));
  store::SteamLobby& lobby = *game->steam_lobby();
  // A short match of the game's own, recorded off screen.
  engine::Dictionary match_data;
  {
    QWidget stage;
    // A scene of its own on a local stage, so recording leaves the game window's scene alone.
    // Being declared after the stage, it is destroyed before it.
    MainScene scene(game->global(), stage, nullptr, game->global().data_dir());
    const std::filesystem::path file = game->global().data_dir() / "match.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before open_match_file() reads it.
    std::ofstream(file) << R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
      "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600})";
    ASSERT_TRUE(scene.open_match_file(file));
    const auto run_to_turn = [&] {
      // Steps the simulation by hand until both players may act, giving up after 3000 frames.
      for (int i = 0; i < 3000 && !(scene.game()->p1_turn && scene.game()->p2_turn); ++i)
        scene.physics_frame();
    };
    run_to_turn();
    scene.game()->p1()->on_action_selected("DashForward", {}, {});
    scene.game()->p2()->on_action_selected("DashBackward", {}, {});
    // These five frames run whatever the turn flags say, so the wait after them cannot end on the
    // turn just answered before the match has moved.
    for (int i = 0; i < 5; ++i) scene.physics_frame();
    run_to_turn();
    // Copies, as the scene and its replays end with this block, while the data is still needed for
    // the challenge and the last comparisons.
    match_data = scene.match_data().duplicate(true);
    client->frames = scene.replays().frames().duplicate(true);
  }
  // With empty frames the comparisons at the end could pass by matching nothing with nothing.
  ASSERT_FALSE(client->frames.empty());

  client->lobby->replay_challenge_user(*client->lobby->get_lobby_member(game_id), match_data, 1);
  ASSERT_TRUE(run_until(*client, [&] { return lobby.CHALLENGER_STEAM_ID == client_id; }));
  lobby.accept_replay_challenge();
  MainScene* scene = game->main_window()->scene();
  // The game window's scene has no game until a match starts, so this waits for the match itself,
  // not for a character select.
  ASSERT_TRUE(run_until(*client, [&] { return scene->game() != nullptr; }));
  EXPECT_EQ(scene->match_data().get("replay_challenge"), engine::Variant(true));
  const std::shared_ptr<net::Network> session = game->global().online_session;
  ASSERT_TRUE(session);
  ASSERT_NE(session->store_link(), nullptr);
  // The challenger is side 1, so the game, which accepted, plays as 2.
  EXPECT_EQ(session->player_id, 2);
  EXPECT_EQ(session->network_ids, (std::map<std::int64_t, std::int64_t>{{1, client_id}, {2, game_id}}));
  // The frames are kept per player under the keys 1 and 2. Equality with the client's own shows
  // that they crossed the link whole.
  EXPECT_EQ(scene->replays().frames().get(1), client->frames.get(1));
  EXPECT_EQ(scene->replays().frames().get(2), client->frames.get(2));
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoreReplaySession, ::testing::ValuesIn(test::WINDOW_SIZES),
                         test::window_size_name);

INSTANTIATE_TEST_SUITE_P(Sides, StoreSession,
                         ::testing::Combine(::testing::Values(Challenge{"TheGameChallenges", true},
                                                              Challenge{"TheClientChallenges", false}),
                                            ::testing::ValuesIn(test::WINDOW_SIZES)),
                         [](const ::testing::TestParamInfo<std::tuple<Challenge, QSize>>& info) {
                           // The name tells the runs apart, for example TheGameChallenges_1280x720
                           // for a window of that size. GoogleTest needs each name to be unique
                           // and without spaces or punctuation.
                           const QSize size = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(size.width()) + "x" + std::to_string(size.height());
                         });

}  // namespace
}  // namespace app
