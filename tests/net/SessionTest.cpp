/*
 * Drives two sessions over an in-memory link through registration, the dealing of sides, a turn
 * and the loss of the peer. Nothing moves by itself: messages are handled and time passes only in
 * update, so a test acts, pumps both machines and then checks what each one holds. Registration
 * must be complete before sides are assigned, and both machines must open a turn at the same tick
 * before actions are revealed. Tests that need special versions, names or timing open the links
 * themselves instead of calling connect_and_assign.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "net/SessionFixture.h"

namespace net::test {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// The sides are random, so the checks go through player_id. Ids 0 and 3 lie just outside the two
// valid sides and give an empty name, not an error.
TEST_F(Session, RegistersBothAndAgreesOnTheSides) {
  connect_and_assign();
  for (Machine* machine : {&host, &guest}) {
    ASSERT_EQ(machine->network.players.size(), 2u);
    EXPECT_EQ(machine->network.network_ids, host.network.network_ids);
    EXPECT_TRUE(machine->errors.empty());
  }
  EXPECT_EQ(host.network.player_id, guest.network.opponent_player_id(guest.network.player_id));
  EXPECT_EQ(host.network.pid_to_username(host.network.player_id), "Hana");
  EXPECT_EQ(guest.network.pid_to_username(host.network.player_id), "Hana");
  EXPECT_EQ(host.network.pid_to_username(guest.network.player_id), "Gil");
  EXPECT_EQ(host.network.pid_to_username(0), "");
  EXPECT_EQ(host.network.pid_to_username(3), "");
}

// A fingerprint after the dash does not count, so 1.11.1-3fa9c2 matches 1.11.1. A record against a
// text is reported as a mod difference before any numbers are compared.
TEST(SessionVersions, RegistrationChecksTheVersion) {
  struct Case {
    const char* what;
    Variant guest_version;
    std::string error;  // empty: registered
  };
  const Case cases[] = {
      {"the same version", "1.11.1", ""},
      {"the same base version with a mod fingerprint", "1.11.1-3fa9c2", ""},
      {"another version", "1.11.2",
       "Mismatched game versions. You: 1.11.1, Opponent: 1.11.2. You or your opponent must update to the "
       "newest version."},
      {"a record against a text", Dictionary{{"version", "1.11.1"}},
       "Failed to make lobby. One player is using mods while the other is not."},
  };
  for (const Case& c : cases) {
    auto [host_link, guest_link] = MemoryLink::make_pair();
    Machine host, guest;
    // Both versions are set before the links open, so that registration carries them.
    host.network.version = "1.11.1";
    guest.network.version = c.guest_version;
    host.network.open_link(std::move(host_link), "Hana");
    guest.network.open_link(std::move(guest_link), "Gil");
    for (int i = 0; i < 4; ++i) {
      host.network.update(0);
      guest.network.update(0);
    }
    if (c.error.empty()) {
      EXPECT_EQ(host.network.players.size(), 2u) << c.what;
      EXPECT_TRUE(host.errors.empty()) << c.what;
    } else {
      // The one player left is the host itself; the refused guest is not entered.
      EXPECT_EQ(host.network.players.size(), 1u) << c.what;
      ASSERT_FALSE(host.errors.empty()) << c.what;
      EXPECT_EQ(host.errors.front(), c.error) << c.what;
    }
  }
}

// Names are unique in a session: a guest under the host's name is registered on neither machine, and
// the guest's player is told why. A name that differs only in case is another name.
TEST(SessionNames, AGuestUnderANameAlreadyTakenIsRefused) {
  struct Case {
    const char* guest_name;
    bool taken;
  };
  // Both outcomes run through the same steps. When the name is taken, each machine is left with
  // just its own player, and only the guest gets an error to show.
  for (const Case c : {Case{"Hana", true}, Case{"hana", false}}) {
    auto [host_link, guest_link] = MemoryLink::make_pair();
    Machine host, guest;
    host.network.open_link(std::move(host_link), "Hana");
    guest.network.open_link(std::move(guest_link), c.guest_name);
    engine::LogCapture log;
    for (int i = 0; i < 4; ++i) {
      host.network.update(0);
      guest.network.update(0);
    }
    EXPECT_EQ(host.network.players.size(), c.taken ? 1u : 2u) << c.guest_name;
    EXPECT_EQ(guest.network.players.size(), c.taken ? 1u : 2u) << c.guest_name;
    EXPECT_EQ(log.contains("refused register_player under the name"), c.taken) << c.guest_name;
    EXPECT_EQ(guest.errors, c.taken ? std::vector<std::string>{std::string(NAME_TAKEN_TEXT)}
                                    : std::vector<std::string>{})
        << c.guest_name;
    EXPECT_TRUE(host.errors.empty()) << c.guest_name;
  }
}

// The ready flags are the host's to clear: a guest's clearing is refused there and changes only its own
// view; the host's clears both.
TEST_F(Session, OnlyTheHostClearsTheReadyFlags) {
  connect_and_assign();
  host.network.set_ready(true);
  guest.network.set_ready(true);
  pump();
  const std::map<std::int64_t, bool> both = host.network.lan_ready;
  // Stops here unless both flags arrived, since the comparisons below would prove nothing with an
  // empty map.
  ASSERT_EQ(both.size(), 2u);
  ASSERT_EQ(guest.network.lan_ready, both);

  engine::LogCapture log;
  // Sent past the guest's session, so the guest's own flags stay set and the host's refusal is
  // tested alone. The clear_ready call below goes through the session and empties the guest's
  // view, while the host keeps both flags.
  guest_sends("lan_clear_ready", {});
  EXPECT_EQ(host.network.lan_ready, both);
  EXPECT_TRUE(log.contains("refused lan_clear_ready"));
  guest.network.clear_ready();
  pump();
  EXPECT_EQ(host.network.lan_ready, both);
  EXPECT_TRUE(guest.network.lan_ready.empty());

  host.network.clear_ready();
  pump();
  EXPECT_TRUE(host.network.lan_ready.empty());
  EXPECT_TRUE(guest.network.lan_ready.empty());
}

TEST(SessionSides, EachMachinePlaysEitherSideHalfTheTime) {
  int host_on_one = 0;
  constexpr int RUNS = 1000;
  // Bare sessions are enough to deal sides, so no fighters are built in these runs.
  for (int run = 0; run < RUNS; ++run) {
    auto [host_link, guest_link] = MemoryLink::make_pair();
    Network host, guest;
    host.open_link(std::move(host_link), "Hana");
    guest.open_link(std::move(guest_link), "Gil");
    for (int i = 0; i < 3; ++i) {
      host.update(0);
      guest.update(0);
    }
    host.assign_players();
    guest.update(0);
    ASSERT_TRUE(guest.ids_synced);
    ASSERT_NE(host.player_id, guest.player_id);
    if (host.player_id == 1) ++host_on_one;
  }
  // 4.4 standard deviations either way.
  EXPECT_GT(host_on_one, 430);
  // With a fair choice the mean is 500 and the deviation is the square root of 1000 * 0.25, about
  // 15.8. A bound 70 away therefore fails by chance about once in a hundred thousand runs of the
  // test.
  EXPECT_LT(host_on_one, 570);
}

// The other end of the link exists but never registers. The wait counts the time passed to update:
// 2900 ms is still quiet, and 100 more reach the limit.
TEST(SessionSides, AHostAloneGivesUpAfterThreeSeconds) {
  auto [host_link, guest_link] = MemoryLink::make_pair();
  Machine host;
  host.network.open_link(std::move(host_link), "Hana");
  host.network.assign_players();
  host.network.update(2900);
  EXPECT_TRUE(host.errors.empty());
  host.network.update(100);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Your opponent disconnected or never finished joining. Please try again.");
  EXPECT_TRUE(host.network.network_ids.empty());
}

TEST_F(Session, AGuestThatRegistersLateIsStillAssigned) {
  raw_guest = guest_link.get();
  host.network.open_link(std::move(host_link), "Hana");
  host.network.assign_players();
  // Uses up 2000 of the 3000 ms before the guest appears. The pump adds no time, so the host looks
  // again at 2100 ms, still within the limit.
  host.network.update(2000);
  guest.network.open_link(std::move(guest_link), "Gil");
  pump();
  host.network.update(100);  // the next check finds two
  guest.network.update(0);
  EXPECT_TRUE(guest.network.ids_synced);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(Session, ATurnCommitsRevealsAndDeliversEachSideTheOthersAction) {
  connect_and_assign();
  std::vector<std::string> host_events;
  // Both signals write to one list, which shows that turn_ready comes once and after both sides
  // are ready.
  host.network.player_turn_ready.connect(
      [&](std::int64_t side) { host_events.push_back("ready " + std::to_string(side)); });
  host.network.turn_ready.connect([&] { host_events.push_back("turn_ready"); });

  open_turn(120);
  EXPECT_TRUE(host.network.turn_synced);
  // The host locks in first and learns nothing of the guest's choice before its own reveal.
  host.network.submit_action("Punch", {}, Dictionary{{"feint", false}});
  pump();
  // The lock-in reaches the guest as a ready mark without the action itself. The action follows
  // once both sides have locked in.
  EXPECT_TRUE(guest.network.turns_ready[host.network.player_id]);
  EXPECT_FALSE(guest.network.reveal_sent);
  EXPECT_TRUE(guest.received[host.network.player_id].empty());

  guest.network.submit_action("Idle", {}, {});
  pump();
  const std::int64_t h = host.network.player_id, g = guest.network.player_id;
  EXPECT_EQ(guest.received[h], std::vector<std::string>{"Punch"});
  EXPECT_EQ(host.received[g], std::vector<std::string>{"Idle"});
  EXPECT_TRUE(host.received[h].empty());  // the own action comes from the own panel
  EXPECT_EQ(host_events, (std::vector<std::string>{"ready " + std::to_string(h), "ready " + std::to_string(g),
                                                   "turn_ready"}));
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(guest.errors.empty());
}

// Both sides have locked in, but at ticks 120 and 118, so neither reveals. When the guest reports
// 120 the held reveals go out without another submit_action.
TEST_F(Session, TheRevealWaitsForEqualTicks) {
  connect_and_assign();
  host.network.rpc_("end_turn_simulation", {120, host.network.player_id});
  guest.network.rpc_("end_turn_simulation", {118, guest.network.player_id});
  pump();
  host.network.submit_action("Punch", {}, {});
  guest.network.submit_action("Punch", {}, {});
  pump();
  EXPECT_FALSE(host.network.reveal_sent);
  EXPECT_FALSE(guest.network.reveal_sent);
  guest.network.rpc_("end_turn_simulation", {120, guest.network.player_id});
  pump();
  EXPECT_TRUE(host.network.reveal_sent);
  EXPECT_TRUE(guest.network.reveal_sent);
  EXPECT_EQ(guest.received[host.network.player_id], std::vector<std::string>{"Punch"});
}

TEST_F(Session, WhatWasCommittedIsWhatIsRevealed) {
  connect_and_assign();
  open_turn(5);
  Dictionary extra{{"feint", false}};
  host.network.submit_action("Punch", {}, extra);
  extra.set("feint", true);  // the panel changes its dictionary after the lock-in
  guest.network.submit_action("Punch", {}, {});
  pump();
  // The guest checks the reveal against the earlier commitment, so an empty error list shows that
  // the two agree even though the caller's dictionary has changed.
  EXPECT_TRUE(guest.errors.empty());
  const Variant* feint =
      guest.network.action_inputs[host.network.player_id].extra.as_dictionary().find("feint");
  // Guards the dereference below, as find gives a null pointer for a key that is absent.
  ASSERT_NE(feint, nullptr);
  EXPECT_EQ(*feint, Variant(false));
}

TEST_F(Session, LockInFailsCleanlyWithoutANonce) {
  connect_and_assign();
  open_turn(5);
  // An empty nonce counts as a failed source. The lock-in is then given up before anything is
  // sent, so the guest sees no ready mark.
  host.network.nonce_source = [](std::size_t) { return std::string(); };
  engine::LogCapture log;
  host.network.submit_action("Punch", {}, {});
  pump();
  EXPECT_EQ(host.errors, std::vector<std::string>{"Could not lock in: rng failed"});
  EXPECT_TRUE(log.contains("lock in not sent"));
  EXPECT_FALSE(host.network.commit_sent);
  EXPECT_FALSE(guest.network.turns_ready[host.network.player_id]);
}

TEST_F(Session, ASecondLockInAndAnInactiveSessionSendNothing) {
  connect_and_assign();
  open_turn(5);
  host.network.submit_action("Punch", {}, {});
  const std::string first = host.network.commit_hashes[host.network.player_id];
  host.network.submit_action("Idle", {}, {});
  // The commitment must stay as it was, because the guest measures the later reveal against the
  // first one.
  EXPECT_EQ(host.network.commit_hashes[host.network.player_id], first);

  Network idle;
  idle.submit_action("Punch", {}, {});
  EXPECT_FALSE(idle.commit_sent);
}

TEST_F(Session, KillingThePeerIsReportedOnBothSides) {
  connect_and_assign();
  // This flag decides how a lost peer is treated. With it set, the loss is reported and ends the
  // session; without it, the guest is merely removed from the players.
  host.network.character_select_open = true;
  bool signalled = false;
  host.network.player_disconnected_signal.connect([&] { signalled = true; });
  raw_guest->drop();
  pump();
  EXPECT_TRUE(signalled);
  EXPECT_EQ(host.errors, std::vector<std::string>{"Player Gil disconnected"});
  EXPECT_FALSE(host.network.multiplayer_active);
}

TEST(SessionDeparture, TheHostGoingAwayIsServerDisconnected) {
  auto [host_link, guest_link] = MemoryLink::make_pair();
  // Taken before the move below, which leaves host_link empty. The session owns the link from then
  // on, and the test keeps just this pointer to cut it.
  MemoryLink* raw_host = host_link.get();
  Machine host, guest;
  host.network.open_link(std::move(host_link), "Hana");
  guest.network.open_link(std::move(guest_link), "Gil");
  for (int i = 0; i < 4; ++i) {
    host.network.update(0);
    guest.network.update(0);
  }
  guest.network.character_select_open = true;
  raw_host->drop();
  guest.network.update(0);
  EXPECT_EQ(guest.errors, std::vector<std::string>{"Server disconnected"});
  EXPECT_FALSE(guest.network.multiplayer_active);
  EXPECT_TRUE(guest.network.return_to_multiplayer_direct);
}

// The same drop as in the peer test above, but with the character select still closed: the host
// stays active without an error and keeps its own entry.
TEST_F(Session, AGuestLeavingBeforeTheCharacterSelectIsOnlyUnregistered) {
  connect_and_assign();
  raw_guest->drop();
  pump();
  EXPECT_EQ(host.network.players.size(), 1u);
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(host.network.multiplayer_active);
}

}  // namespace
}  // namespace net::test
