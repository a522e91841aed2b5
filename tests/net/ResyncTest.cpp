// Resynchronisation between two real sessions, each with its own match and replays: asking, refusing,
// agreeing, the common history both rebuild from, and what the asked side refuses to take.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/MatchSessionFixture.h"
#include "sim/replay/ReplayFrames.h"

namespace net::test {
namespace {

using engine::Dictionary;
using engine::Variant;

// One well-formed recorded action with its data and extra left empty. Cases that need a malformed
// action build their own Dictionary instead.
Dictionary action(const std::string& name) {
  return Dictionary{{"action", name}, {"data", {}}, {"extra", {}}};
}

// Tests drive the two sessions and read the outcome from each machine's replay frames, its errors
// and its chat list, where the resync signals are noted between the chat lines.
class Resync : public MatchSession {
 protected:
  // Both machines start the match and record the same history: each side at ticks 0, 5 and 10.
  void SetUp() override {
    // Must come first, because the loops below dereference both matches and connect to their
    // games.
    start_matches();
    for (LocalMatch* match : {host_match.get(), guest_match.get()})
      for (int side : {1, 2})
        for (std::int64_t tick : {0, 5, 10}) match->replays.record_action(side, tick, action("Wait"));
    // The markers share one list with the chat lines, so a single comparison checks which signals
    // fired, how often and in what order.
    for (Machine* machine : {&host, &guest}) {
      machine->network.resim_requested.connect([machine] { machine->chat.push_back("(asked)"); });
      machine->network.resim_denied.connect([machine] { machine->chat.push_back("(denied)"); });
      match_of(*machine).game().playback_requested.connect(
          [machine] { machine->chat.push_back("(rebuild)"); });
    }
  }
  // The sides are dealt at random, so a test must not assume that the host is side 1.
  std::int64_t h() const { return host.network.player_id; }
  std::int64_t g() const { return guest.network.player_id; }
  // Returns the live record, which a resync changes. A test that compares before and after takes
  // duplicate(true) first.
  const Dictionary& frames(const Machine& machine) const { return match_of(machine).replays.frames(); }
  // The guest asks and the host agrees; the guest's session then sends its own record.
  void guest_asks_and_host_agrees() {
    // The first pump carries the request to the host, which has nothing to answer until then. The
    // second carries the agreement back and the guest's record over.
    guest.network.request_softlock_fix();
    pump();
    host.network.answer_resim_request(true);
    pump();
  }
};

// The guest's record ends at 10 for the host's side and at 15 for its own, so the common tick is
// min(10, 15) = 10. Its Walk at 15 still stays in the agreed history.
TEST_F(Resync, AgreedBothHoldTheAskersHistoryAndRebuildToTheCommonTick) {
  // Each machine took its own action at 15; neither reached the other.
  host_match->replays.record_action(static_cast<int>(h()), 15, action("Jab"));
  guest_match->replays.record_action(static_cast<int>(g()), 15, action("Walk"));
  const Dictionary asker = frames(guest).duplicate(true);

  guest_asks_and_host_agrees();
  EXPECT_EQ(host.chat, (std::vector<std::string>{"(asked)", "(rebuild)"}));
  EXPECT_EQ(guest.chat, std::vector<std::string>{"(rebuild)"});
  for (int side : {1, 2}) {
    EXPECT_EQ(*sim::side_actions(frames(host), side), *sim::side_actions(asker, side)) << side;
    EXPECT_EQ(*sim::side_actions(frames(guest), side), *sim::side_actions(asker, side)) << side;
  }
  // The host loses even its own Jab at 15, because the asker's record replaces its own and has
  // nothing there for the host's side.
  EXPECT_FALSE(sim::side_actions(frames(host), static_cast<int>(h()))->has(15)) << "only the asked had it";
  for (Machine* machine : {&host, &guest}) {
    const Network& n = machine->network;
    EXPECT_TRUE(n.undo && n.auto_);
    EXPECT_EQ(n.resim_target_tick, 10);
    EXPECT_TRUE(match_of(*machine).replays.resimulating);
    EXPECT_EQ(match_of(*machine).replays.resim_tick, 10);
    EXPECT_TRUE(machine->errors.empty());
  }
  // Ends the rebuild on the guest: undo is cleared and the target returns to -1, the value that
  // also stands for no common tick.
  guest.network.undo_finished();
  EXPECT_FALSE(guest.network.undo);
  EXPECT_EQ(guest.network.resim_target_tick, -1);
}

// Both players ask: requests that cross on the wire, and one asked while the other's waits for its
// answer. Either way one resync runs, from the history of the side whose request stands, and nobody is
// asked to answer a request it made itself.
TEST_F(Resync, RequestsFromBothSidesResolveToOneResync) {
  struct Case {
    const char* what;
    bool crossing;  // else the host's request reaches the guest before the guest asks
  };
  for (const Case c : {Case{"crossing", true}, Case{"guest asks while the host's waits", false}}) {
    SCOPED_TRACE(c.what);
    // Starts both records over, so that neither the history from SetUp nor the outcome of the
    // previous case leaks into this one.
    for (LocalMatch* match : {host_match.get(), guest_match.get()}) match->replays.init();
    for (LocalMatch* match : {host_match.get(), guest_match.get()})
      for (int side : {1, 2}) match->replays.record_action(side, 0, action("Wait"));
    host_match->replays.record_action(static_cast<int>(h()), 15, action("Jab"));
    guest_match->replays.record_action(static_cast<int>(g()), 15, action("Walk"));
    for (Machine* machine : {&host, &guest}) machine->chat.clear();
    // When requests cross, the one from side 1 stands, whichever machine holds that side.
    // Otherwise the earlier request stands, which is the host's. With the host on side 2 and
    // crossing requests, both end with the guest's Walk at 15 and without the host's Jab.
    Machine& standing = c.crossing ? (h() == 1 ? host : guest) : host;
    const Dictionary history = frames(standing).duplicate(true);

    host.network.request_softlock_fix();
    // Delivers the host's request before the guest asks. Without this pump both requests would be
    // under way at once, which is the crossing case.
    if (!c.crossing) pump();
    // No answer_resim_request follows in this test: asking while the other's request waits settles
    // it like an agreement.
    guest.network.request_softlock_fix();
    pump();
    for (Machine* machine : {&host, &guest}) {
      const std::string who = machine == &host ? "host" : "guest";
      const bool asked = !c.crossing && machine == &guest;
      const std::vector<std::string> heard =
          asked ? std::vector<std::string>{"(asked)", "(rebuild)"} : std::vector<std::string>{"(rebuild)"};
      EXPECT_EQ(machine->chat, heard) << who;
      // Reading errors.front() is fine here, since the message is built only when the expectation
      // fails, and then errors is not empty.
      EXPECT_TRUE(machine->errors.empty()) << who << ": " << machine->errors.front();
      for (int side : {1, 2})
        EXPECT_EQ(*sim::side_actions(frames(*machine), side), *sim::side_actions(history, side)) << who;
      EXPECT_TRUE(machine->network.undo) << who;
      // Closes the rebuild before time is advanced, so an error after the next update could only
      // come from a wait that was left running.
      machine->network.undo_finished();
      // Nothing is left waiting: no timeout comes later.
      machine->network.update(RESIM_ANSWER_TIMEOUT_MS);
      EXPECT_TRUE(machine->errors.empty()) << who;
    }
  }
}

TEST_F(Resync, ARefusalIsALineOfTheRefusingSideOnBothMachines) {
  const Dictionary before = frames(host).duplicate(true);
  guest.network.request_softlock_fix();
  pump();
  host.network.answer_resim_request(false);
  pump();
  const std::string line = std::to_string(h()) + ": " + std::string(RESYNC_DENY_LINE);
  // The line carries the refusing side's number on both machines. The asker sees it before its own
  // denied signal.
  EXPECT_EQ(host.chat, (std::vector<std::string>{"(asked)", line}));
  EXPECT_EQ(guest.chat, (std::vector<std::string>{line, "(denied)"}));
  EXPECT_EQ(frames(host), before);
  EXPECT_FALSE(host.network.undo || guest.network.undo);
  // The asker may ask again; an answer nobody asked for sends nothing.
  host.network.answer_resim_request(true);
  guest.network.request_softlock_fix();
  pump();
  EXPECT_EQ(host.chat.back(), "(asked)");
}

TEST_F(Resync, NothingIsAskedWhileTheSessionIsInactive) {
  guest.network.stop_multiplayer();
  guest.network.request_softlock_fix();
  pump();
  EXPECT_TRUE(host.chat.empty());
}

// A side without actions leaves no common tick, which gives -1 however far the other side got: 300
// against nothing is -1, while 300 against 296 is 296.
TEST(ResyncTarget, TheLastCommonTickIsTheSmallerOfTheSidesHighest) {
  struct Case {
    std::optional<std::int64_t> p1, p2;
    std::int64_t target;
  };
  const Case cases[] = {
      {300, 296, 296}, {12, 40, 12}, {300, std::nullopt, -1}, {std::nullopt, std::nullopt, -1}};
  for (const Case& c : cases) {
    sim::ReplayManager replays(std::filesystem::path(::testing::TempDir()) / "resync-target");
    replays.init();
    for (auto [side, last] : {std::pair{1, c.p1}, std::pair{2, c.p2}})
      if (last) {
        replays.record_action(side, 0, action("Wait"));
        replays.record_action(side, *last, action("Wait"));
      }
    Network network;
    // The lookup needs no link or match, just this pointer. The manager is declared before the
    // session and so outlives it.
    network.replay_manager = &replays;
    EXPECT_EQ(network._last_common_replay_tick(), c.target);
  }
}

// Every case damages one thing in a deep copy of the host's own record, so a refusal can be traced
// to that change. The asked side is the host: own is its side, other is the guest's.
TEST_F(Resync, TheAskedSideRefusesARecordThatRewritesWhatItHolds) {
  struct Case {
    const char* what;
    std::function<Variant(Dictionary record, int own, int other)> make;
  };
  const auto side = [](Dictionary& record, int s) -> Dictionary& { return record.find(s)->as_dictionary(); };
  const Case cases[] = {
      {"not a record", [](Dictionary, int, int) { return Variant(5); }},
      {"a side that is not a table",
       [](Dictionary r, int own, int) {
         r.set(own, "Wait");
         return Variant(r);
       }},
      {"a tick that is not whole",
       [&](Dictionary r, int, int other) {
         // The key is the text "15" and not the number 15, although the action under it is well
         // formed.
         side(r, other).set("15", action("Wait"));
         return Variant(r);
       }},
      {"an action that is not a record",
       [&](Dictionary r, int, int other) {
         side(r, other).set(15, "Wait");
         return Variant(r);
       }},
      {"this side's action changed",
       [&](Dictionary r, int own, int) {
         side(r, own).set(5, action("Jab"));
         return Variant(r);
       }},
      {"an action this side never took",
       [&](Dictionary r, int own, int) {
         // Tick 20 lies past the host's last action at 10. New ticks are accepted for the
         // opponent's side, but not for the side of the machine that checks.
         side(r, own).set(20, action("Jab"));
         return Variant(r);
       }},
      {"the opponent's held action dropped",
       [&](Dictionary r, int, int other) {
         side(r, other).erase(5);
         return Variant(r);
       }},
      {"the opponent's held action changed",
       [&](Dictionary r, int, int other) {
         side(r, other).set(10, action("Jab"));
         return Variant(r);
       }},
      {"an added undo",
       [&](Dictionary r, int, int other) {
         // Tick 15 is new for the opponent and would be accepted with an ordinary action, so the
         // refusal comes from the name Undo.
         side(r, other).set(15, action("Undo"));
         return Variant(r);
       }},
      {"an added action without a name",
       [&](Dictionary r, int, int other) {
         side(r, other).set(15, Dictionary{{"data", 1}});
         return Variant(r);
       }},
      {"emotes that are not a table",
       [](Dictionary r, int, int) {
         r.set("emotes", 3);
         return Variant(r);
       }},
      {"an emote that is not a text",
       [](Dictionary r, int, int other) {
         r.set("emotes", Dictionary{{other, Dictionary{{5, 7}}}});
         return Variant(r);
       }},
      {"finished that is not a bool",
       [](Dictionary r, int, int) {
         r.set("finished", "yes");
         return Variant(r);
       }},
  };
  const int own = static_cast<int>(h()), other = static_cast<int>(g());
  for (const Case& c : cases) {
    const Dictionary before = frames(host).duplicate(true);
    // Sent past the guest's session, which therefore has no request of its own and sends no record
    // when the host agrees. The damaged record below is then the first one the host gets.
    guest_sends("send_resim_request", {});
    host.network.answer_resim_request(true);
    pump();
    // Drops the asked marker and earlier errors, so that the checks below see just what the
    // damaged record caused.
    host.errors.clear();
    host.chat.clear();
    engine::LogCapture log;
    guest_sends("send_opponent_replay_for_resim", {c.make(before.duplicate(true), own, other), {}, {}});
    // The record must be untouched as a whole, with no partial merge. The next case also copies it
    // as its starting point.
    EXPECT_EQ(frames(host), before) << c.what;
    EXPECT_FALSE(host.network.undo) << c.what;
    EXPECT_EQ(host.chat, std::vector<std::string>{}) << c.what << ": no rebuild";
    EXPECT_EQ(
        host.errors,
        std::vector<std::string>{"The opponent's replay does not match this match. The resync was refused."})
        << c.what;
    EXPECT_TRUE(log.contains("refused")) << c.what;
  }
  // A well-formed record that adds the opponent's next action is still taken.
  Dictionary good = frames(host).duplicate(true);
  good.find(other)->as_dictionary().set(15, action("Walk"));
  guest_sends("send_resim_request", {});
  host.network.answer_resim_request(true);
  pump();
  guest_sends("send_opponent_replay_for_resim", {good, {}, {}});
  EXPECT_TRUE(sim::side_actions(frames(host), other)->has(15));
  EXPECT_TRUE(host.network.undo);
}

TEST_F(Resync, WaitsForThePeerTimeOutWithAMessage) {
  // The guest asks; the host's player never answers.
  guest.network.request_softlock_fix();
  pump();
  // Stops one millisecond short, so the next update lands exactly on the limit. Pumping passes 0
  // ms and uses up none of the wait.
  guest.network.update(RESIM_ANSWER_TIMEOUT_MS - 1);
  EXPECT_TRUE(guest.errors.empty());
  guest.network.update(1);
  EXPECT_EQ(guest.errors, std::vector<std::string>{"The opponent did not answer the resync request."});
  EXPECT_EQ(guest.chat.back(), "(denied)");

  // The host agrees to a request the guest's session never made: no record comes.
  guest_sends("send_resim_request", {});
  host.network.answer_resim_request(true);
  pump();
  host.network.update(RESIM_STEP_TIMEOUT_MS);
  EXPECT_EQ(host.errors, std::vector<std::string>{"The opponent did not send its replay for the resync."});

  // The guest sends a record the host refuses: the guest's wait for the rebuild lapses.
  host.errors.clear();
  // Puts an action into the guest's record that the host's side never took, which the host refuses
  // as a rewrite of its own history.
  guest_match->replays.record_action(static_cast<int>(h()), 20, action("Jab"));
  guest_asks_and_host_agrees();
  ASSERT_EQ(host.errors.size(), 1u);
  // The guest began its rebuild when it sent the record and is not told of the refusal, so its own
  // timeout has to end the undo.
  EXPECT_TRUE(guest.network.undo);
  guest.network.update(RESIM_STEP_TIMEOUT_MS);
  EXPECT_EQ(guest.errors.back(), "The opponent did not finish the resync.");
  EXPECT_FALSE(guest.network.undo || guest.network.auto_);
}

// Ticks 11 to 2999 add 2989 actions for each side, so with the three from SetUp the record carries
// 5984 in one call.
TEST_F(Resync, ALongMatchsRecordFitsTheWire) {
  for (LocalMatch* match : {host_match.get(), guest_match.get()})
    for (int side : {1, 2})
      for (std::int64_t tick = 11; tick < 3000; ++tick)
        match->replays.record_action(side, tick, action("Wait"));
  guest_asks_and_host_agrees();
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(host.network.resim_target_tick, 2999);
  EXPECT_EQ(guest.network.resim_target_tick, 2999);
}

}  // namespace
}  // namespace net::test
