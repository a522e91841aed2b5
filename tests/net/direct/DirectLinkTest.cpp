// The session over the real direct link on loopback, on ports the system picks.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/SessionFixture.h"
#include "net/direct/DirectLink.h"

namespace net::test {
namespace {

// Needs a network whose link is a DirectLink, as after a successful host_game_direct; the cast
// does not check it. Hosting on port 0 lets the system choose, so the real number has to be read
// from the link.
std::uint16_t port_of(const Network& network) { return static_cast<DirectLink*>(network.link())->port(); }

TEST(DirectLink, TwoMachinesJoinAndPlayATurn) {
  Machine host, guest;
  ASSERT_EQ(host.network.host_game_direct("Hana", 0), 0);
  const std::uint16_t port = port_of(host.network);
  ASSERT_NE(port, 0);
  ASSERT_EQ(guest.network.join_game_direct("127.0.0.1", port, "Gil"), 0);
  ASSERT_TRUE(pump_until(host, guest, [&] { return host.network.players.size() == 2; }));
  // Ids are handed out once both players are registered, and the guest's ids_synced shows that
  // they have arrived; the steps below rely on player_id on both machines.
  host.network.assign_players();
  ASSERT_TRUE(pump_until(host, guest, [&] { return guest.network.ids_synced; }));
  host.bind_fighters();
  guest.bind_fighters();
  EXPECT_NE(host.network.player_id, guest.network.player_id);
  EXPECT_EQ(guest.network.pid_to_username(host.network.player_id), "Hana");

  // Each machine reports the end of its simulation under its own id. Actions are submitted only
  // after turn_synced is set on both.
  for (Machine* m : {&host, &guest}) m->network.rpc_("end_turn_simulation", {30, m->network.player_id});
  ASSERT_TRUE(pump_until(host, guest, [&] { return host.network.turn_synced && guest.network.turn_synced; }));
  host.network.submit_action("Punch", {}, {});
  guest.network.submit_action("Idle", {}, {});
  ASSERT_TRUE(pump_until(host, guest, [&] {
    return !host.received[guest.network.player_id].empty() && !guest.received[host.network.player_id].empty();
  }));
  EXPECT_EQ(guest.received[host.network.player_id], std::vector<std::string>{"Punch"});
  EXPECT_EQ(host.received[guest.network.player_id], std::vector<std::string>{"Idle"});

  // Leaving tells the other side at once.
  host.network.character_select_open = true;
  guest.network.stop_multiplayer();
  ASSERT_TRUE(pump_until(host, guest, [&] { return !host.errors.empty(); }));
  EXPECT_EQ(host.errors, std::vector<std::string>{"Player Gil disconnected"});
}

TEST(DirectLink, OnePeerIsAdmitted) {
  Machine host, first, second;
  ASSERT_EQ(host.network.host_game_direct("Hana", 0), 0);
  const std::uint16_t port = port_of(host.network);
  second.network.direct_timeout_ms = 500;
  ASSERT_EQ(first.network.join_game_direct("127.0.0.1", port, "Gil"), 0);
  ASSERT_TRUE(pump_until(host, first, [&] { return host.network.players.size() == 2; }));
  bool failed = false;
  second.network.connection_failed.connect([&] { failed = true; });
  // A return of 0 says only that the attempt has begun; that the host takes no second guest shows
  // later, through connection_failed.
  ASSERT_EQ(second.network.join_game_direct("127.0.0.1", port, "Mal"), 0);
  ASSERT_TRUE(pump_until(host, second, [&] { return failed; }));
  EXPECT_EQ(host.network.players.size(), 2u);
}

TEST(DirectLink, FailuresHaveMessages) {
  Machine a, b;
  ASSERT_EQ(a.network.host_game_direct("Hana", 0), 0);
  const std::uint16_t port = port_of(a.network);
  // The link of a still holds this port, so hosting fails within the call, with a nonzero result
  // and a message in errors, and needs no pumping.
  EXPECT_NE(b.network.host_game_direct("Gil", port), 0);
  EXPECT_EQ(b.errors.back(),
            "Could not host on port " + std::to_string(port) + ". Is another game already using it?");
  // No address can be found for this name, so the call itself fails, unlike the silent host below,
  // where joining returns 0.
  EXPECT_NE(b.network.join_game_direct("no such host.invalid", 52450, "Gil"), 0);
  EXPECT_EQ(b.errors.back(), "Could not connect to no such host.invalid:52450.");
  EXPECT_FALSE(b.network.multiplayer_active);
}

TEST(DirectLink, AHostThatNeverAnswersTimesOut) {
  // A bound port with no link behind it: the guest's connection attempt gets no answer.
  Machine silent, guest;
  // Opened just to have the system pick a free port. The link is destroyed before the guest joins,
  // so nothing answers there.
  auto idle = DirectLink::host(0);
  ASSERT_NE(idle, nullptr);
  const std::uint16_t port = idle->port();
  idle.reset();
  guest.network.direct_timeout_ms = 300;
  bool failed = false;
  guest.network.connection_failed.connect([&] { failed = true; });
  ASSERT_EQ(guest.network.join_game_direct("127.0.0.1", port, "Gil"), 0);
  EXPECT_TRUE(pump_until(silent, guest, [&] { return failed; }));
}

}  // namespace
}  // namespace net::test
