// The session over the relay: two machines, each with its own relay link and real fighters, meet in a
// room of a real relay server on loopback and play turns through it. A flood of calls is paced inside
// the server's default rate, in order, and what was sent before a close still reaches the other side.

#include <chrono>
#include <thread>

#include "net/Message.h"
#include "net/OpenRelaySocket.h"
#include "net/SessionFixture.h"
#include "net/relay/BeastRelaySocket.h"
#include "net/relay/RelayLink.h"
#include "relay/RelayTestSupport.h"

namespace relay_test {
namespace {

using net::test::Machine;

// Both machines run on the test's own thread and move only when polled, while the server is
// reached over real sockets. Each network owns its link once open_link has taken it; the raw
// pointers here only look into it.
class RelayLinkTest : public RelayTest {
 protected:
  std::string url() { return "ws://127.0.0.1:" + std::to_string(port); }

  // Polls both machines until done() or five seconds pass.
  template <typename Done>
  bool pump_until(Done done) {
    // Updates both sides before each check, because a call from one machine needs the other to
    // poll before it has any effect. Running out of time returns false and leaves it to the caller
    // to fail the test.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < limit) {
      host.network.update(1);
      guest.network.update(1);
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  // Opens a room on the host's link; the code once the server has given it.
  std::string host_room() {
    start();
    net::RelayLink::RoomRequest room("Hana");
    room.version = "1.0";
    auto link = net::RelayLink::host(net::BeastRelaySocket::open(url()), room);
    host_link = link.get();
    std::string code;
    // Set before the link is handed over, so the code cannot arrive without a listener.
    link->room_code_received = [&code](const std::string& c) { code = c; };
    host.network.open_link(std::move(link), "Hana");
    const bool got = pump_until([&] { return !code.empty(); });
    // ASSERT_TRUE works only in functions that return void, so a time-out is recorded here and an
    // empty code is returned.
    EXPECT_TRUE(got);
    return code;
  }

  net::RelayLink* join_room(const std::string& code, std::vector<std::string>* errors = nullptr) {
    auto link = net::RelayLink::join(net::BeastRelaySocket::open(url()), "Gil", code);
    // Taken before the move; it stays valid only as long as the guest's network keeps the link.
    net::RelayLink* raw = link.get();
    if (errors) link->server_error = [errors](const std::string& e) { errors->push_back(e); };
    guest.network.open_link(std::move(link), "Gil");
    return raw;
  }

  // Plays one whole turn: both sides report the end of their simulation, wait until the turn is
  // synced, submit an action and wait for the other's. A failed ASSERT leaves only this helper,
  // not the test that called it.
  void play_turn(std::int64_t tick, const std::string& host_action, const std::string& guest_action) {
    for (Machine* m : {&host, &guest}) m->network.rpc_("end_turn_simulation", {tick, m->network.player_id});
    ASSERT_TRUE(pump_until([&] { return host.network.turn_synced && guest.network.turn_synced; }));
    host.network.submit_action(host_action, {}, {});
    guest.network.submit_action(guest_action, {}, {});
    // The counts are read before the next poll, so the other side's action cannot be in them yet.
    // Waiting for growth rather than for a first entry lets the helper run for several turns.
    const std::size_t host_seen = host.received[guest.network.player_id].size();
    const std::size_t guest_seen = guest.received[host.network.player_id].size();
    ASSERT_TRUE(pump_until([&] {
      return host.received[guest.network.player_id].size() > host_seen &&
             guest.received[host.network.player_id].size() > guest_seen;
    }));
    // Actions are filed under the sender's player id, so each side looks up the other's.
    EXPECT_EQ(guest.received[host.network.player_id].back(), host_action);
    EXPECT_EQ(host.received[guest.network.player_id].back(), guest_action);
    for (Machine* m : {&host, &guest}) {
      m->network.reset_action_inputs();
      // Left true, this would satisfy the next turn's first wait at once, before either side had
      // synced.
      m->network.turn_synced = false;
    }
  }

  void TearDown() override {
    // Gone without a goodbye, so the server need not wait for their answers.
    host.network.stop_multiplayer();
    guest.network.stop_multiplayer();
    RelayTest::TearDown();
  }

  Machine host, guest;
  net::RelayLink* host_link = nullptr;
};

TEST_F(RelayLinkTest, TwoSessionsMeetInARoomByCodeAndPlayTurnsThroughTheRelay) {
  const std::string code = host_room();
  std::string lower = code;
  // The cast is needed because tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  net::RelayLink* guest_link = join_room(lower);
  ASSERT_TRUE(
      pump_until([&] { return host.network.players.size() == 2 && guest.network.players.size() == 2; }));
  // The room was joined in lower case, but the link reports the code as the server gave it.
  EXPECT_EQ(guest_link->room_code(), code);
  EXPECT_GT(guest_link->relay_id(), 1);
  EXPECT_EQ(guest.network.get_local_id(), guest_link->relay_id());
  EXPECT_EQ(host.network.get_local_id(), net::HOST_ID);

  host.network.assign_players();
  // Only the guest is waited for: the host does the assigning and the guest has to hear of it.
  // Fighters are bound after that, when both sides know the player ids.
  ASSERT_TRUE(pump_until([&] { return guest.network.ids_synced; }));
  host.bind_fighters();
  guest.bind_fighters();
  EXPECT_NE(host.network.player_id, guest.network.player_id);
  EXPECT_EQ(guest.network.pid_to_username(host.network.player_id), "Hana");
  EXPECT_EQ(host.network.pid_to_username(guest.network.player_id), "Gil");

  play_turn(30, "Punch", "Idle");
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(guest.errors.empty());
}

TEST_F(RelayLinkTest, TheGuestLeavingIsTheHostsDeparture) {
  const std::string code = host_room();
  join_room(code);
  ASSERT_TRUE(pump_until([&] { return host.network.players.size() == 2; }));
  // Set by hand, as no character select runs in this test; the message below is the one expected
  // in that state.
  host.network.character_select_open = true;
  guest.network.stop_multiplayer();
  ASSERT_TRUE(pump_until([&] { return !host.errors.empty(); }));
  EXPECT_EQ(host.errors, std::vector<std::string>{"Player Gil disconnected"});
}

TEST_F(RelayLinkTest, TheHostLeavingClosesTheRoomOnTheGuest) {
  const std::string code = host_room();
  join_room(code);
  // Waits on the guest's own player list, so that it knows it is in the room before the host goes.
  ASSERT_TRUE(pump_until([&] { return guest.network.players.size() == 2; }));
  host.network.stop_multiplayer();
  ASSERT_TRUE(pump_until([&] { return !guest.errors.empty(); }));
  EXPECT_EQ(guest.errors, std::vector<std::string>{"Server disconnected"});
}

TEST_F(RelayLinkTest, AnUnknownCodeOrAnUnreachableServerFailsTheConnection) {
  start();
  bool failed = false;
  guest.network.connection_failed.connect([&] { failed = true; });
  std::vector<std::string> errors;
  join_room("NOSUCH", &errors);
  ASSERT_TRUE(pump_until([&] { return failed; }));
  EXPECT_EQ(errors, std::vector<std::string>{"Room not found."});

  // Both are cleared so that the second failure has to show itself and cannot pass on the first
  // one's result.
  failed = false;
  errors.clear();
  // The port number is kept, so the next link goes to an address where the server no longer
  // listens.
  stop();
  join_room("ABCDEF", &errors);
  EXPECT_TRUE(pump_until([&] { return failed; }));
  EXPECT_EQ(errors, std::vector<std::string>{"Connection failed."});
  // A wrong scheme and a port above 65535 are turned down at once with a null socket, without a
  // connection_failed signal.
  EXPECT_EQ(net::BeastRelaySocket::open("http://127.0.0.1:1/"), nullptr);
  EXPECT_EQ(net::BeastRelaySocket::open("ws://127.0.0.1:99999/"), nullptr);
}

TEST_F(RelayLinkTest, ARoomThatNeverComesFailsTheConnection) {
  for (const bool hosting : {true, false}) {
    SCOPED_TRACE(hosting ? "host" : "guest");
    // These sockets have no server behind them, so no room is ever given and only the link's own
    // time-out can end the wait, for host and guest alike.
    auto link =
        hosting ? net::RelayLink::host(std::make_unique<net::test::OpenRelaySocket>(), net::RelayLink::RoomRequest("Hana"))
                : net::RelayLink::join(std::make_unique<net::test::OpenRelaySocket>(), "Gil", "ABCDEF");
    link->room_timeout = 50ms;
    std::vector<std::string> errors;
    bool failed = false;
    link->server_error = [&](const std::string& e) { errors.push_back(e); };
    link->handlers.connected_fail = [&] { failed = true; };
    const auto limit = std::chrono::steady_clock::now() + 5s;
    // The time-out is noticed in poll(), so the link must be polled to fail; the five seconds only
    // keep a broken link from hanging the test.
    while (!failed && std::chrono::steady_clock::now() < limit) {
      link->poll();
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(errors, std::vector<std::string>{"Connection failed."});
  }
}

using RelayLinkPacingTest = RelayTest;

TEST_F(RelayLinkPacingTest, AFloodOfCallsGoesOutInOrderInsideTheRateAndOutlivesTheClose) {
  start();
  // The link is driven directly, without a session around it, so that it can still be polled and
  // watched after close().
  auto link = net::RelayLink::host(net::BeastRelaySocket::open("ws://127.0.0.1:" + std::to_string(port)),
                                   net::RelayLink::RoomRequest("Ann"));
  std::string code;
  link->room_code_received = [&code](const std::string& c) { code = c; };
  // Polls the link alone; the guest is a plain test client that reads when asked. The condition is
  // checked before the clock, so one that already holds succeeds without a poll.
  const auto poll_until = [&](auto done, std::chrono::milliseconds wait) {
    for (const auto limit = std::chrono::steady_clock::now() + wait; !done();) {
      if (std::chrono::steady_clock::now() > limit) return false;
      link->poll();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  };
  ASSERT_TRUE(poll_until([&] { return !code.empty(); }, 5s));
  TestClient guest(port);
  guest.call("player_join_game", {"Bob", code, ""});
  guest.skip_to("player_connected_relay");
  ASSERT_TRUE(poll_until([&] { return link->in_match(); }, 5s));

  // Twice the server's burst at once: the server would close a client that sent them unpaced.
  constexpr std::int64_t CALLS = 400;
  for (std::int64_t i = 0; i < CALLS; ++i) link->send(net::encode_call("opponent_tick", {i}));
  // Closed straight after queuing, while calls are still held back by the pacing. The link must be
  // polled until it stops draining, or they would not go out.
  link->close();
  EXPECT_TRUE(link->draining());
  ASSERT_TRUE(poll_until([&] { return !link->draining(); }, 10s));
  for (std::int64_t i = 0; i < CALLS; ++i) {
    const Call tick = guest.skip_to("opponent_tick");
    // Each call carries its index, so a lost, doubled or swapped one shows at the first wrong
    // number: a second 3 would arrive where 4 is due.
    ASSERT_EQ(tick.args, engine::Array{i});
  }
  // The host left by its own close, not by the server's limit.
  guest.skip_to("receive_opponent_left");
}

}  // namespace
}  // namespace relay_test
