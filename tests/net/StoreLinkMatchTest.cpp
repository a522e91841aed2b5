// Two sessions play whole random matches over the store link: their calls go as lobby packets through
// the stand-in store, and both machines must print the same lines. Each machine is stepped in turn on
// this thread, as the headless peer steps one: frames while it can, the network while it waits.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Json.h"
#include "net/Network.h"
#include "net/store/StoreLink.h"
#include "sim/match/FrameDriver.h"
#include "store/StandInBackend.h"
#include "store/StandInStoreFixture.h"
#include "store/Steam.h"
#include "store/StoreService.h"
#include "store/lobby/LobbyPackets.h"
#include "tools/MatchScript.h"
#include "tools/RandomPlay.h"

namespace net {
namespace {

struct TwoMemberLobby : store::LobbyPacketSession {
  std::int64_t own = 0, opponent = 0;
  std::int64_t own_id() const override { return own; }
  std::int64_t lobby_id() const override { return store::FIRST_LOBBY_ID; }
  std::vector<std::int64_t> member_ids() const override { return {own, opponent}; }
  bool is_lobby_member(std::int64_t id) const override { return id == own || id == opponent; }
  std::int64_t opponent_id() const override { return opponent; }
  std::int64_t lobby_owner() const override { return 0; }
  std::int64_t challenging_id() const override { return 0; }
  std::int64_t spectating_id() const override { return 0; }
  std::int64_t requesting_to_spectate() const override { return 0; }
  void clear_requesting_to_spectate() override {}
  bool is_fighting() const override { return true; }
};

// One machine: its store client, lobby packets, session and match.
struct Machine {
  enum class Step { Frames, Action, Release, Done };

  std::unique_ptr<store::Steam> steam;
  TwoMemberLobby lobby;
  std::unique_ptr<store::LobbyPackets> packets;
  Network network;
  std::vector<std::string> errors;
  std::ostringstream out;
  std::unique_ptr<tools::HeadlessMatch> match;
  std::optional<tools::RandomPlay> random;
  sim::GameTurnLoop loop;
  std::int64_t last_line_tick = -1;
  std::int64_t frames = 0;
  bool submitted = true;
  bool released = false;
  Step step = Step::Frames;

  // The store's pump, the lobby's packets, the session.
  void pump() {
    steam->run_callbacks();
    packets->_read_All_P2P_Packets();
    network.update(1);
  }
  void start(const engine::Dictionary& record, std::int64_t seed) {
    match = std::make_unique<tools::HeadlessMatch>();
    ASSERT_TRUE(match->start(record));
    network.game = &match->game();
    random.emplace(seed * 2 + network.player_id);
    last_line_tick = match->game().current_tick - 1;
    network.simulation_released.connect([this] { released = true; });
  }
  // One step of the headless peer's loop; false once it can make no progress of its own.
  void advance() {
    sim::Game& game = match->game();
    const std::int64_t own = network.player_id;
    const std::int64_t opponent = Network::opponent_player_id(own);
    switch (step) {
      case Step::Frames:
        if (++frames > match->frame_limit()) {
          errors.push_back("the match stopped advancing");
          step = Step::Done;
          return;
        }
        match->frame(loop);
        if (game.game_finished) {
          out << tools::end_line(game) << "\n";
          step = Step::Done;
          return;
        }
        if (loop.is_waiting_on_player(game) && game.current_tick != last_line_tick) {
          last_line_tick = game.current_tick;
          out << tools::turn_line(game) << "\n";
          submitted = false;
        }
        if (submitted || !match->both_turns_open()) return;
        submitted = true;
        network.player_objects = {{1, game.get_player(1)}, {2, game.get_player(2)}};
        network.rpc_("end_turn_simulation", {game.current_tick, own});
        {
          engine::Dictionary mine = random->pick(game, own);
          if (!match->submit(own, mine, out)) mine = tools::continue_record();
          network.submit_action(mine.get("action").as_string(), mine.get("data"), mine.get("extra"));
        }
        step = Step::Action;
        return;
      case Step::Action:
        if (!network.action_inputs[opponent].set) return;
        released = false;
        network.reset_action_inputs();
        network.sync_tick();
        step = Step::Release;
        return;
      case Step::Release:
        if (released) step = Step::Frames;
        return;
      case Step::Done:
        return;
    }
  }
};

class StoreLinkMatch : public store::testing::StandInStoreTest {
 protected:
  void TearDown() override {
    host_.reset();
    guest_.reset();
    StandInStoreTest::TearDown();
  }
  std::unique_ptr<Machine> machine(const std::string& user) {
    auto backend = store::StandInBackend::connect(port_, user);
    EXPECT_TRUE(backend) << backend.error();
    auto m = std::make_unique<Machine>();
    m->steam = std::make_unique<store::Steam>(std::move(backend).value());
    m->lobby.own = m->steam->getSteamID();
    m->packets = std::make_unique<store::LobbyPackets>(*m->steam, m->lobby);
    m->packets->connect_store_signals();
    m->network.version = "1.0.0";
    Machine* raw = m.get();
    m->network.game_error.connect([raw](const std::string& text) { raw->errors.push_back(text); });
    return m;
  }
  template <typename Done>
  bool pump_until(Done done, int rounds = 2000) {
    for (int i = 0; i < rounds; ++i) {
      host_->pump();
      guest_->pump();
      if (done()) return true;
    }
    return false;
  }
  // Both machines in one session over the store, with the sides chosen and the host's match taken.
  void connect(const engine::Dictionary& record, std::int64_t seed) {
    host_ = machine("hana" + std::to_string(seed));
    guest_ = machine("gil" + std::to_string(seed));
    host_->lobby.opponent = guest_->lobby.own;
    guest_->lobby.opponent = host_->lobby.own;
    // The guest sets up first: its link's first call goes nowhere, the host's answer opens both.
    guest_->network.start_steam_mp(
        std::make_unique<StoreLink>(*guest_->packets, guest_->lobby.own, guest_->lobby.opponent, false),
        "Gil");
    guest_->pump();
    host_->network.start_steam_mp(
        std::make_unique<StoreLink>(*host_->packets, host_->lobby.own, host_->lobby.opponent, true), "Hana");
    ASSERT_TRUE(pump_until(
        [&] { return host_->network.players.size() == 2 && guest_->network.players.size() == 2; }));
    host_->network.assign_players();
    ASSERT_TRUE(pump_until([&] { return guest_->network.ids_synced; }));
    std::optional<engine::Dictionary> received;
    guest_->network.match_locked_in.connect([&](const engine::Dictionary& data) { received = data; });
    guest_->network.character_select_open = true;
    host_->network.rpc_("send_match_data", {record});
    ASSERT_TRUE(pump_until([&] { return received.has_value(); }));
    guest_->network.character_select_open = false;
    host_->start(record, seed);
    guest_->start(*received, seed);
  }
  void play() {
    for (int round = 0; round < 200000; ++round) {
      host_->pump();
      guest_->pump();
      host_->advance();
      guest_->advance();
      if (host_->step == Machine::Step::Done && guest_->step == Machine::Step::Done) return;
    }
    FAIL() << "the match did not end";
  }

  std::unique_ptr<Machine> host_, guest_;
};

// Two base fighters a seed-chosen distance apart, as the relay's peer matches have them.
engine::Dictionary match_record(std::int64_t seed) {
  const std::string text =
      "{\"selected_characters\": {\"1\": {\"name\": \"res://characters/BaseChar\"}, \"2\": {\"name\": "
      "\"res://characters/BaseChar\"}}, \"seed\": " +
      std::to_string(seed) + ", \"stage_width\": 1100, \"game_length\": 120, \"char_distance\": " +
      std::to_string(100 + seed % 5 * 40) + ", \"char_height\": 0}";
  const engine::JsonResult json = engine::parse_json(text);
  return tools::match_record_from_json(json.value().as_dictionary());
}

TEST_F(StoreLinkMatch, TwoSessionsPlayTheSameRandomMatchesThroughTheStandInStore) {
  constexpr int MATCHES = 20;
  for (std::int64_t seed = 1; seed <= MATCHES; ++seed) {
    connect(match_record(seed), seed);
    ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
    // The sides are the store accounts, and the host's is the session's server.
    EXPECT_EQ(guest_->network.network_ids.size(), 2u);
    for (const auto& [side, id] : guest_->network.network_ids)
      EXPECT_TRUE(id == host_->lobby.own || id == guest_->lobby.own) << id;
    // Every other match the store holds each of the host's packets back for a frame of the guest:
    // late calls, in order, must play the same match.
    if (seed % 2 == 0) {
      ASSERT_TRUE(host_->steam->_forward("_test_p2p_fault", {"delay", 1000000}).as_bool());
    }
    play();
    ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
    EXPECT_EQ(host_->errors, std::vector<std::string>{}) << "seed " << seed;
    EXPECT_EQ(guest_->errors, std::vector<std::string>{}) << "seed " << seed;
    const std::string lines = host_->out.str();
    ASSERT_NE(lines.find("\"end\":true"), std::string::npos) << "seed " << seed << ": " << lines;
    ASSERT_EQ(lines, guest_->out.str()) << "seed " << seed;
    host_.reset();
    guest_.reset();
  }
}

}  // namespace
}  // namespace net

namespace net {
namespace {

// Calls the guest's machine could put in its packets by hand: none may act on the host.
TEST_F(StoreLinkMatch, CallsTheSessionRefusesOverTheStoreLinkChangeNothing) {
  connect(match_record(3), 3);
  ASSERT_FALSE(HasFatalFailure());
  const std::int64_t host_id = host_->lobby.own;
  const auto players_before = host_->network.players;
  const auto ids_before = host_->network.network_ids;
  struct Case {
    std::string function_name;
    engine::Variant arg;
  };
  const Case cases[] = {
      {"stop_multiplayer", engine::Variant()},
      {"submit_action", engine::Variant(engine::Array{"Jab", engine::Variant(), engine::Variant()})},
      {"register_player", engine::Variant(engine::Array{"Impostor", host_id, "1.0.0"})},
      {"sync_ids",
       engine::Variant(engine::Array{engine::Variant(engine::Dictionary{{1, host_id}, {2, host_id}})})},
      {"send_match_data", engine::Variant(engine::Array{engine::Variant(engine::Dictionary{{"seed", 1}})})},
      {std::string(LINK_OPEN_CALL), engine::Variant()},
  };
  for (const Case& c : cases) guest_->packets->rpc_(c.function_name, c.arg);
  for (int i = 0; i < 10; ++i) {
    host_->pump();
    guest_->pump();
  }
  EXPECT_TRUE(host_->network.multiplayer_active);
  EXPECT_TRUE(host_->network.store_link()->peer_connected());
  EXPECT_EQ(host_->network.players, players_before);
  EXPECT_EQ(host_->network.network_ids, ids_before);
  EXPECT_FALSE(host_->network.commit_sent);
  EXPECT_EQ(host_->errors, std::vector<std::string>{});
}

// A replay challenge with the challenger on side 2, as it goes on a loaded machine: the accepter's link
// announces itself before the challenger's exists, so the challenger is the first to see both players
// registered; it resumes and sends its first turn end and commitment before the accepter has read its
// registration, and the accepter reads all three in one frame. Having taken the lobby's sides with the
// link, it keeps them.
TEST_F(StoreLinkMatch, AReplayChallengersFirstTurnBeforeTheAccepterHasSeenItRegisterIsKept) {
  host_ = machine("hana");
  guest_ = machine("gil");
  const std::int64_t accepter = host_->lobby.own, challenger = guest_->lobby.own;
  host_->lobby.opponent = challenger;
  guest_->lobby.opponent = accepter;
  host_->network.start_steam_mp(std::make_unique<StoreLink>(*host_->packets, accepter, challenger, true), "Hana");
  ASSERT_TRUE(host_->network.take_store_sides(1, accepter, challenger));
  host_->pump();
  guest_->pump();
  guest_->network.start_steam_mp(std::make_unique<StoreLink>(*guest_->packets, challenger, accepter, false),
                                 "Gil");
  ASSERT_TRUE(guest_->network.take_store_sides(2, accepter, challenger));
  guest_->pump();
  for (int i = 0; i < 200 && !host_->network.store_link()->peer_connected(); ++i) host_->pump();
  ASSERT_EQ(host_->network.players.size(), 1u);
  for (int i = 0; i < 200 && guest_->network.players.size() < 2; ++i) guest_->pump();
  ASSERT_EQ(guest_->network.players.size(), 2u);
  ASSERT_EQ(host_->network.players.size(), 1u);
  guest_->network.rpc_("end_turn_simulation", {361, 2});
  guest_->network.submit_action("Continue", engine::Variant(), engine::Variant());
  ASSERT_TRUE(guest_->network.commit_sent);
  for (int i = 0; i < 200 && host_->network.commit_hashes[2].empty(); ++i) host_->pump();
  EXPECT_EQ(host_->network.players.size(), 2u);
  EXPECT_EQ(host_->network.ticks[2], engine::Variant(361));
  EXPECT_TRUE(host_->network.turns_ready[2]);
  EXPECT_EQ(host_->network.commit_hashes[2], guest_->network.commit_hashes[2]);
  // The accepter's own turn end and lock-in: both machines have both commitments and reveal.
  host_->network.rpc_("end_turn_simulation", {361, 1});
  host_->network.submit_action("Continue", engine::Variant(), engine::Variant());
  EXPECT_TRUE(pump_until([&] { return host_->network.reveal_sent && guest_->network.reveal_sent; }));
  EXPECT_EQ(host_->errors, std::vector<std::string>{});
  EXPECT_EQ(guest_->errors, std::vector<std::string>{});
}

// Sides that are not the link's own two accounts, or put this machine on the other side, are refused.
TEST_F(StoreLinkMatch, TheStoreSidesMustBeTheLinksTwoAccounts) {
  host_ = machine("hana");
  guest_ = machine("gil");
  const std::int64_t own = host_->lobby.own, other = guest_->lobby.own, stranger = other + 100;
  EXPECT_FALSE(host_->network.take_store_sides(1, own, other));  // no store link yet
  host_->network.start_steam_mp(std::make_unique<StoreLink>(*host_->packets, own, other, true), "Hana");
  struct Case {
    std::int64_t own_side, side1, side2;
  };
  const Case refused[] = {{1, other, own}, {2, own, other}, {1, own, stranger}, {2, stranger, own},
                          {1, own, own},   {0, own, other}, {3, own, other}};
  for (const Case& c : refused) {
    EXPECT_FALSE(host_->network.take_store_sides(c.own_side, c.side1, c.side2))
        << c.own_side << " " << c.side1 << " " << c.side2;
    EXPECT_TRUE(host_->network.network_ids.empty());
  }
  EXPECT_TRUE(host_->network.take_store_sides(2, other, own));
  EXPECT_EQ(host_->network.player_id, 2);
  EXPECT_EQ(host_->network.network_ids, (std::map<std::int64_t, std::int64_t>{{1, other}, {2, own}}));
}

TEST_F(StoreLinkMatch, TheOpponentGoneDuringAMatchIsAPlayerDisconnectOnEitherSide) {
  connect(match_record(4), 4);
  ASSERT_FALSE(HasFatalFailure());
  for (Machine* m : {host_.get(), guest_.get()}) {
    bool saw = false;
    m->network.player_disconnected_signal.connect([&] { saw = true; });
    m->network.store_link()->opponent_gone();
    m->pump();
    EXPECT_TRUE(saw);
    // The session outlives the match while the lobby lasts.
    EXPECT_TRUE(m->network.multiplayer_active);
    EXPECT_TRUE(m->network.steam);
  }
  EXPECT_EQ(host_->errors, std::vector<std::string>{"Player Gil disconnected"});
  EXPECT_EQ(guest_->errors, std::vector<std::string>{});
  EXPECT_EQ(guest_->network.players.size(), 1u);
  // The lobby's packet layer may end before the session: the link lets go of it.
  host_->packets.reset();
  host_->network.rpc_("send_chat_message", {1, "still there?"});
  host_->network.stop_multiplayer();
  EXPECT_FALSE(host_->network.multiplayer_active);
}

}  // namespace
}  // namespace net

namespace net {
namespace {

// The guest's process dies during the match: the store fails the host's session with it, and the
// lobby's packet layer hands that to the session as the opponent's departure, by account id.
TEST_F(StoreLinkMatch, AGuestWhoseProcessDiesDuringTheMatchIsAPlayerDisconnect) {
  connect(match_record(5), 5);
  ASSERT_FALSE(HasFatalFailure());
  host_->packets->player_disconnected = [this](std::int64_t id) { host_->network.player_disconnected(id); };
  ASSERT_TRUE(host_->steam->_forward("_test_kill_client", {guest_->lobby.own}).as_bool());
  for (int i = 0; i < 400 && host_->errors.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    host_->pump();
  }
  EXPECT_EQ(host_->errors, std::vector<std::string>{"Player Gil disconnected"});
}

}  // namespace
}  // namespace net
