// The session's relay rooms through a real relay server: hosting and joining by code, the room's
// list and record, ready flags and room chat between two sessions, and what a hostile player in the
// room can and cannot make the other session do.

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/MsgPack.h"
#include "net/MatchSessionFixture.h"
#include "net/Message.h"
#include "net/OpenRelaySocket.h"
#include "net/SessionFixture.h"
#include "net/relay/BeastRelaySocket.h"
#include "net/relay/RelayLink.h"
#include "relay/RelayTestSupport.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/Version.h"

namespace relay_test {
namespace {

using net::test::Machine;

// Two complete sessions share one thread and talk through one server. They make progress only
// while a test updates them, so tests wait with pump_until and not with a plain sleep.
class NetworkRelayTest : public RelayTest {
 protected:
  std::string url() { return "ws://127.0.0.1:" + std::to_string(port); }

  template <typename Done>
  bool pump_until(Done done) {
    // Both sessions are updated before the condition is checked. After five seconds without
    // success the result is false, which callers must check for the test to fail at the right
    // place.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < limit) {
      host.network.update(1);
      guest.network.update(1);
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  std::string host_room(const std::string& name = "Hana") {
    // The server starts here, so a test has to call host_room before join_room or any client of
    // its own.
    start();
    std::string code;
    // The code comes from the server during the pump and not from host_game_relay, whose 0 says
    // just that the attempt has begun.
    host.network.match_code_received.connect([&code](const std::string& c) { code = c; });
    EXPECT_EQ(host.network.host_game_relay(net::BeastRelaySocket::open(url()), name, true, "Dojo"), 0);
    EXPECT_TRUE(pump_until([&] { return !code.empty(); }));
    return code;
  }

  void join_room(const std::string& code) {
    bool joined = false;
    guest.network.relay_match_joined.connect([&joined] { joined = true; });
    EXPECT_EQ(guest.network.join_game_relay(net::BeastRelaySocket::open(url()), "Gil", code), 0);
    // Waits for the player lists as well as the join signal, because the names are exchanged after
    // the join. Tests can then rely on both sides knowing two players.
    EXPECT_TRUE(pump_until(
        [&] { return joined && host.network.players.size() == 2 && guest.network.players.size() == 2; }));
  }

  void TearDown() override {
    // The sessions close their connections while the server is still there; the base class tears
    // down its own part last.
    host.network.stop_multiplayer();
    guest.network.stop_multiplayer();
    RelayTest::TearDown();
  }

  Machine host, guest;
};

TEST_F(NetworkRelayTest, ARoomIsHostedAndJoinedByCodeWithPlayersKnownByRelayId) {
  host.network.name_color = "ff8800";
  // The name has 40 characters and the session keeps the first 32. The colour lookup at the end of
  // the test therefore uses the shortened name.
  const std::string code = host_room(std::string(40, 'h'));
  EXPECT_EQ(host.network.relay_room_code, code);
  EXPECT_EQ(host.network.player_name, std::string(32, 'h'));
  EXPECT_TRUE(host.network.multiplayer_host);

  // A code typed in small letters must still find the room, and the guest then holds the code as
  // the server writes it.
  std::string lower = code;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  join_room(lower);
  EXPECT_EQ(guest.network.relay_room_code, code);
  EXPECT_FALSE(guest.network.multiplayer_host);
  EXPECT_GT(guest.network.relay_id, 1);
  EXPECT_EQ(guest.network.get_self_id(), guest.network.relay_id);
  // The host knows the guest by the id the server gave it.
  ASSERT_NE(host.network.registered_name(guest.network.relay_id), nullptr);
  EXPECT_EQ(*host.network.registered_name(guest.network.relay_id), "Gil");

  // The host gives out the sides and the guest learns them by message, so player_id can be
  // compared only after ids_synced is set.
  host.network.assign_players();
  ASSERT_TRUE(pump_until([&] { return guest.network.ids_synced; }));
  EXPECT_NE(host.network.player_id, guest.network.player_id);

  // The room's record, the list and the count come from the server.
  std::vector<engine::Array> lists;
  std::vector<std::int64_t> counts;
  guest.network.match_list_received.connect([&](const engine::Array& l) { lists.push_back(l); });
  guest.network.player_count_received.connect([&](std::int64_t n) { counts.push_back(n); });
  // The three answers arrive independently, so the wait below ends only when all of them are
  // there.
  guest.network.request_match_list();
  guest.network.request_player_count();
  guest.network.request_room_info(code);
  ASSERT_TRUE(pump_until(
      [&] { return !lists.empty() && !counts.empty() && !guest.network.relay_room_info.empty(); }));
  ASSERT_EQ(lists[0].size(), 1u);
  EXPECT_EQ(lists[0][0].as_dictionary().get("code", {}), engine::Variant(code));
  EXPECT_EQ(lists[0][0].as_dictionary().get("name", {}), engine::Variant("Dojo"));
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(guest.network.relay_name_color(std::string(32, 'h')), "ff8800");
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(guest.errors.empty());
}

TEST_F(NetworkRelayTest, ReadyFlagsAndRoomChatReachTheOtherPlayer) {
  guest.network.name_color = "00aa00";
  join_room(host_room());
  host.network.set_ready(true);
  ASSERT_TRUE(pump_until([&] { return guest.network.peer_ready; }));
  EXPECT_TRUE(host.network.relay_ready);
  guest.network.set_ready(true);
  ASSERT_TRUE(pump_until([&] { return host.network.peer_ready; }));

  // One call clears both flags on both machines: the host's own at once, the guest's when the
  // message arrives.
  host.network.clear_ready();
  ASSERT_TRUE(pump_until([&] { return !guest.network.peer_ready && !guest.network.relay_ready; }));
  EXPECT_FALSE(host.network.peer_ready);

  // Setting the field directly sends nothing, so the host can learn of it only through the request
  // that follows.
  guest.network.relay_ready = true;
  host.network.request_ready_state();
  ASSERT_TRUE(pump_until([&] { return host.network.peer_ready; }));

  // The blank line is dropped and the next one is trimmed. If the blank one had been sent, the
  // histories would hold two lines.
  guest.network.send_room_chat("   ");
  guest.network.send_room_chat("  good luck  ");
  ASSERT_TRUE(pump_until([&] { return !host.network.relay_room_chat_history.empty(); }));
  const engine::Dictionary& line = host.network.relay_room_chat_history[0].as_dictionary();
  EXPECT_EQ(line.get("name", {}), engine::Variant("Gil"));
  EXPECT_EQ(line.get("message", {}), engine::Variant("good luck"));
  EXPECT_EQ(line.get("color", {}), engine::Variant("00aa00"));
  // The sender's own history has the line exactly once, not a second time through the server.
  EXPECT_EQ(guest.network.relay_room_chat_history.size(), 1u);
  EXPECT_EQ(host.network.relay_room_chat_history.size(), 1u);
}

// A replay challenge clears the flags on both machines as its match starts; back in the room the
// host readies before anything the guest sent then has arrived, and both show the same count.
TEST_F(NetworkRelayTest, ClearingAtAMatchStartLeavesBothMachinesTheSameReadyCount) {
  join_room(host_room());
  host.network.set_ready(true);
  guest.network.set_ready(true);
  ASSERT_TRUE(pump_until([&] { return host.network.peer_ready && guest.network.peer_ready; }));

  // Both machines clear for themselves, and no update runs before the host readies again. The
  // guest's messages from this moment are therefore still on their way when the host's new flag is
  // set.
  host.network.clear_ready();
  guest.network.clear_ready();
  EXPECT_FALSE(guest.network.relay_ready || guest.network.peer_ready);
  host.network.set_ready(true);
  ASSERT_TRUE(pump_until([&] { return guest.network.peer_ready; }));
  // What the guest sends now reaches the host after anything it sent at the start.
  guest.network.set_ready(true);
  ASSERT_TRUE(pump_until([&] { return host.network.peer_ready; }));
  const auto count = [](const net::Network& n) { return (n.relay_ready ? 1 : 0) + (n.peer_ready ? 1 : 0); };
  // If a late message from the guest cleared the host's new flag, the host would count 1 while the
  // guest counted 2.
  EXPECT_EQ(count(host.network), 2);
  EXPECT_EQ(count(guest.network), 2);
}

TEST_F(NetworkRelayTest, TheHostLeavingAMatchClosesTheRoomAndReturnsTheGuestToIt) {
  join_room(host_room());
  // Set by hand to put the guest in a match without playing up to it. The next test leaves it
  // unset and gets the milder outcome.
  guest.network.character_select_open = true;
  host.network.stop_multiplayer();
  // The guest gets an error, loses its room code and is sent back to the relay's multiplayer
  // screen, not the direct one.
  ASSERT_TRUE(pump_until([&] { return !guest.errors.empty(); }));
  EXPECT_TRUE(guest.network.relay_room_code.empty());
  EXPECT_TRUE(guest.network.return_to_multiplayer);
  EXPECT_FALSE(guest.network.return_to_multiplayer_direct);
}

TEST_F(NetworkRelayTest, TheGuestLeavingTheRoomOutsideAMatchLeavesTheHostInIt) {
  join_room(host_room());
  std::vector<std::string> left;
  host.network.opponent_left.connect(
      [&](const std::string& name, const std::string&) { left.push_back(name); });
  // Without a match under way the host hears of the departure through opponent_left and gets no
  // error. It keeps its room code, with itself as the one player left.
  guest.network.leave_match();
  ASSERT_TRUE(pump_until([&] { return !left.empty(); }));
  EXPECT_EQ(left, std::vector<std::string>{"Gil"});
  EXPECT_EQ(host.network.players.size(), 1u);
  EXPECT_FALSE(host.network.relay_room_code.empty());
  EXPECT_TRUE(host.network.multiplayer_active);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(NetworkRelayTest, AHostilePlayerCannotForgeTheServerOrAnotherName) {
  const std::string code = host_room();
  // A bare protocol client, which can send calls that a real session would not make.
  TestClient hostile(port);
  hostile.call("player_join_game", {"Mal", code, ""});
  hostile.skip_to("player_connected_relay");
  // The client joins the room but does not register a name, so the host's player list stays at 1.
  // The link's in_match() shows instead that the server has paired them.
  ASSERT_TRUE(pump_until([&] {
    return host.network.players.size() == 1 && host.network.link() &&
           static_cast<net::RelayLink*>(host.network.link())->in_match();
  }));
  // With a match open, a believed "opponent left" would set return_to_multiplayer, so the check
  // below can tell whether the forgery worked.
  host.network.character_select_open = true;
  // Server-only names, relayed as if from the server, and session calls the host must check.
  for (const char* forged : {"server_error", "receive_opponent_left", "spectate_ended", "room_join_deny",
                             "your_relay_id", "receive_room_chat"})
    hostile.call("relay", {forged, engine::Array{"Hana", "left"}});
  // Carries the host's name although another player sent it; no such line may enter the chat
  // history.
  hostile.call("relay", {"receive_room_chat", engine::Array{"Hana", "I am the host", "ff0000"}});
  // The id in the arguments is the host's, not the sender's, so lan_ready must stay empty.
  hostile.call("relay", {"lan_set_ready", engine::Array{net::HOST_ID, true}});
  // The host's own flag is set so that the forged clear has something to wipe out. A clear from
  // the guest's side must leave it standing.
  host.network.relay_ready = true;
  hostile.call("relay", {"receive_clear_ready", engine::Array{}});
  // The server handles calls in order: once the last one has reached the host, all have.
  hostile.call("relay", {"receive_ready_state", engine::Array{2, true}});
  // The last call is one that the guest may make, so its effect marks the point where the forged
  // calls before it have been handled.
  ASSERT_TRUE(pump_until([&] { return host.network.peer_ready; }));

  EXPECT_TRUE(host.errors.empty());
  EXPECT_FALSE(host.network.return_to_multiplayer);
  EXPECT_TRUE(host.network.multiplayer_active);
  EXPECT_EQ(host.network.relay_room_code, code);
  EXPECT_TRUE(host.network.relay_room_chat_history.empty());
  EXPECT_TRUE(host.network.lan_ready.empty());
  EXPECT_TRUE(host.network.relay_ready);
}

TEST_F(NetworkRelayTest, APlayersClocksAndForfeitsReachTheRoomsSpectators) {
  const std::string code = host_room();
  join_room(code);
  host.network.assign_players();
  ASSERT_TRUE(pump_until([&] { return guest.network.ids_synced; }));
  TestClient spectator(port);
  // The spectator is a bare client too, so the test sees the exact calls the server passes on.
  spectator.call("request_spectate", {"Watcher", code, ""});
  ASSERT_TRUE(pump_until([&] { return !host.network.relay_spectators.empty(); }));
  EXPECT_EQ(spectator.skip_to("receive_room_chat_history").args.size(), 1u);

  // Which side the host plays is decided by assign_players, so the test reads it and does not
  // assume 1.
  const std::int64_t side = host.network.player_id;
  host.network.sync_timer(side, 25);
  host.network.forfeit();
  // The host's socket writes as it is polled.
  for (int i = 0; i < 100; ++i) {
    host.network.update(1);
    std::this_thread::sleep_for(1ms);
  }
  // The clock was sent before the forfeit, so it is looked for first; other calls that arrive in
  // between are passed over.
  const Call clock = spectator.skip_to("spectator_sync_timers");
  ASSERT_EQ(clock.args.size(), 1u);
  EXPECT_EQ(clock.args[0], engine::Variant(engine::Dictionary{{"id", side}, {"time", 25}}));
  EXPECT_EQ(spectator.skip_to("spectator_player_forfeit").args, engine::Array{side});
}

// A server that opens the connection and then never answers.
// A resync record past one relay message (a long match with varied choices) goes in parts through
// the server, and both sides rebuild from it.
TEST_F(NetworkRelayTest, AResyncRecordLargerThanARelayMessageGoesInParts) {
  join_room(host_room());
  host.network.assign_players();
  ASSERT_TRUE(pump_until([&] { return guest.network.ids_synced; }));
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "relay-long-resync";
  // Files left by an earlier run that stopped halfway would otherwise be found by this one.
  std::filesystem::remove_all(dir);
  net::test::LocalMatch host_match(dir / "host"), guest_match(dir / "guest");
  // Both machines get the same record, as they would after playing the same match, so the resync
  // has one history to agree on.
  for (auto [machine, match] : {std::pair{&host, &host_match}, std::pair{&guest, &guest_match}}) {
    machine->bind_fighters();
    match->world.start_ok();
    machine->network.replay_manager = &match->replays;
    machine->network.game = &match->game();
    // Two sides with ticks 0 to 13999 each; the remainders vary the data from tick to tick. The
    // last tick, 13999, is the resync target awaited below.
    for (int side : {1, 2})
      for (std::int64_t tick = 0; tick < 14000; ++tick)
        match->replays.record_action(
            side, tick,
            engine::Dictionary{{"action", side == 1 ? "Jab" : "Walk"},
                               {"data", engine::Dictionary{{"x", tick % 97}, {"y", (tick * 7) % 31}}},
                               {"extra", engine::Dictionary{{"DI", engine::Dictionary{{"x", tick % 13}}}}}});
  }
  // Guards the test itself: if the record fitted into one message, the sending in parts would go
  // untested and the test would still pass.
  ASSERT_GT(engine::encode_msgpack(guest_match.replays.frames()).size(), net::MAX_RELAY_MESSAGE_BYTES);
  // Plays the host's user, who agrees to the resync as soon as the guest asks.
  host.network.resim_requested.connect([&] { host.network.answer_resim_request(true); });
  guest.network.request_softlock_fix();
  ASSERT_TRUE(pump_until([&] {
    return host.network.resim_target_tick == 13999 && guest.network.resim_target_tick == 13999;
  })) << "host "
      << host.network.resim_target_tick << ", guest " << guest.network.resim_target_tick;
  // Compared with an empty list rather than tested with empty(), so a failure prints the messages.
  EXPECT_EQ(host.errors, std::vector<std::string>{});
  EXPECT_EQ(guest.errors, std::vector<std::string>{});
  std::filesystem::remove_all(dir);
}

TEST_F(NetworkRelayTest, ARoomThatNeverComesIsConnectionFailed) {
  for (const bool hosting : {true, false}) {
    SCOPED_TRACE(hosting ? "host" : "guest");
    Machine m;
    bool failed = false;
    m.network.connection_failed.connect([&] { failed = true; });
    if (hosting)
      m.network.host_game_relay(std::make_unique<net::test::OpenRelaySocket>(), "Hana");
    else
      m.network.join_game_relay(std::make_unique<net::test::OpenRelaySocket>(), "Gil", "abcdef");
    // With a limit of zero, the 2 ms between the two updates are enough for the wait to run out,
    // and the test needs no real timeout.
    m.network.relay_link()->room_timeout = 0ms;
    m.network.update(1);
    std::this_thread::sleep_for(2ms);
    m.network.update(1);
    EXPECT_TRUE(failed);
    // The exact list shows that the failure is reported once and not again by the second update.
    EXPECT_EQ(m.errors, std::vector<std::string>{"Connection failed."});
  }
}

TEST_F(NetworkRelayTest, AReplayChallengeThroughTheRelayStartsTheSameMatchOnBothSides) {
  join_room(host_room());
  sim::ReplayManager host_replays, guest_replays;
  host.network.replay_manager = &host_replays;
  guest.network.replay_manager = &guest_replays;
  // Both sessions add to the same list, so size 2 means that both are ready, and comparing the two
  // entries checks that they start the same match.
  std::vector<engine::Dictionary> ready;
  std::string challenger;
  for (Machine* machine : {&host, &guest})
    machine->network.match_ready.connect([&ready](const engine::Dictionary& data) { ready.push_back(data); });
  host.network.relay_replay_challenge_received.connect(
      [&challenger](const std::string& name, const engine::Dictionary&, std::int64_t) { challenger = name; });

  // The guest challenges, playing side 1 of a replay whose frames reach tick 40.
  engine::Dictionary frames{{1, engine::Dictionary{{40, engine::Dictionary{{"action", "Kick"}}}}},
                            {2, engine::Dictionary{{40, engine::Dictionary{{"action", "Block"}}}}},
                            {"finished", true}};
  // Only the guest has the frames. The host's manager starts empty and must get them through the
  // challenge, as the last line of the test confirms.
  ASSERT_TRUE(guest_replays.replace_frames(frames));
  // The 1 is the side the challenger takes, so the host ends up on side 2.
  guest.network.send_relay_replay_challenge(
      engine::Dictionary{{"version", std::string(sim::VERSION)}, {"game_length", 100}}, 1);
  ASSERT_TRUE(pump_until([&] { return host.network.relay_replay_challenge_pending; }));
  EXPECT_EQ(challenger, "Gil");
  host.network.accept_relay_replay_challenge();
  ASSERT_TRUE(pump_until([&] { return ready.size() == 2; }));
  EXPECT_EQ(ready[0], ready[1]);
  // The game length of 100 in the challenge is not what the match uses: it becomes the last
  // recorded tick plus 3600, here 3640.
  EXPECT_EQ(ready[0].get("game_length"), engine::Variant(40 + 3600));
  EXPECT_EQ(guest.network.player_id, 1);
  EXPECT_EQ(host.network.player_id, 2);
  EXPECT_EQ(host.network.network_ids, guest.network.network_ids);
  // Side 1 belongs to the guest's relay id, so the map follows the side chosen in the challenge
  // and not who hosts the room.
  EXPECT_EQ(host.network.network_ids.at(1), guest.network.relay_id);
  EXPECT_EQ(host_replays.frames(), guest_replays.frames());
}

}  // namespace
}  // namespace relay_test
