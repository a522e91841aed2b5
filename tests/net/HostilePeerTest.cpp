// A peer that sends what it must not: every call is refused, logged, and changes nothing here.

#include <gtest/gtest.h>

#include <string>

#include "net/Commitment.h"
#include "net/SessionFixture.h"

namespace net::test {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// What a refused call must leave as it was on the host.
struct Observed {
  std::vector<std::pair<std::int64_t, std::string>> players;
  std::map<std::int64_t, std::int64_t> network_ids;
  std::map<std::int64_t, Variant> ticks;
  std::map<std::int64_t, std::string> commit_hashes;
  std::int64_t player_id;
  bool active;
  std::map<std::int64_t, std::string> name_colors;
  std::map<std::int64_t, bool> rematch_requested;
  bool undo, auto_, pending_start;
  // The defaulted comparison covers each member declared above, so a new member is compared
  // without further work. That means something only if observe() fills it too: a member left out
  // there is value-initialised in both snapshots and compares equal whatever the host did.
  bool operator==(const Observed&) const = default;
};

// Puts a host in the middle of a turn and lets the other end misbehave. The tests take a snapshot
// with observe(), send something through the guest's end or straight into the host's session, and
// compare. The signals counter catches a call that leaves the fields alone but still announces
// something.
class HostilePeer : public Session {
 protected:
  // The turn is open at tick 40 and the host has already submitted Punch, so the guest's
  // commitment and reveal are what is still to come when a test body begins.
  void SetUp() override {
    connect_and_assign();
    open_turn(40);
    host.network.submit_action("Punch", {}, {});
    pump();
    signals = 0;
    // The handlers are connected after the last pump, so signals raised by this regular opening
    // are not counted. Signals without arguments share a loop; the others need a handler with
    // their own parameter list.
    for (engine::Signal<>* signal :
         {&host.network.player_turns_synced, &host.network.turn_ready, &host.network.check_players_ready,
          &host.network.player_ids_synced, &host.network.simulation_released})
      signal->connect([this] { ++signals; });
    host.network.player_turn_ready.connect([this](std::int64_t) { ++signals; });
    host.network.sync_timer_request.connect([this](std::int64_t, const Variant&) { ++signals; });
    for (engine::Signal<>* signal : {&host.network.start_game, &host.network.resim_denied,
                                     &host.network.start_activated, &host.network.start_pressed})
      signal->connect([this] { ++signals; });
    host.network.character_selected.connect(
        [this](std::int64_t, const Variant&, const Variant&) { ++signals; });
    host.network.chat_message_received.connect([this](std::int64_t, const std::string&) { ++signals; });
    host.network.match_refused.connect([this](const std::string&) { ++signals; });
    host.network.style_save_request_received.connect(
        [this](std::int64_t, std::int64_t, const std::string&, const std::string&) { ++signals; });
    host.network.style_save_response_received.connect(
        [this](std::int64_t, std::int64_t, const std::string&, bool) { ++signals; });
  }
  // The values reach Observed by position. Neighbours of one type, such as undo, auto_ and
  // pending_start, could change places without a compiler error, so both lists must keep the same
  // order. The containers are copied, which keeps a snapshot independent of later calls.
  Observed observe() const {
    const Network& n = host.network;
    return {n.players,
            n.network_ids,
            n.ticks,
            n.commit_hashes,
            n.player_id,
            n.multiplayer_active,
            n.player_name_colors,
            n.rematch_requested,
            n.undo,
            n.auto_,
            n.pending_start};
  }
  // Sides are read from the sessions at the time of the call instead of being written as 1 and 2,
  // because they are known only once SetUp has assigned the players.
  std::int64_t h() const { return host.network.player_id; }
  std::int64_t g() const { return guest.network.player_id; }

  int signals = 0;
};

TEST_F(HostilePeer, RefusesEveryBadCallAndLogsIt) {
  const std::string hash64(64, 'a');
  // The text in what labels a failure and also picks out two rows that the loop below treats
  // specially, so rewording one of those rows means rewording its comparison there.
  struct Case {
    const char* what;
    std::string method;
    Array args;
  };
  // A first argument of 0 or -1 is a placeholder that the loop replaces; other ids, such as 3 or
  // 9, go out as written. Later arguments keep their zeros: {-1, 0, "Gil", 1} becomes the guest's
  // side followed by 0, "Gil" and 1.
  const Case cases[] = {
      {"registering under the host's id", "register_player", {"Mallory", 1, "1.11.1"}},
      {"a name that is not a text", "register_player", {7, 2, "1.11.1"}},
      {"an oversized name", "register_player", {std::string(500, 'm'), 2, "1.11.1"}},
      {"choosing the sides", "sync_ids", {Dictionary{{1, 2}, {2, 1}}}},
      {"sending the match data", "send_match_data", {Dictionary{{"seed", 1}}}},
      {"the turn tick of the host's side", "end_turn_simulation", {41, 0}},
      {"a turn tick that is not whole", "end_turn_simulation", {Variant(41.0), 0}},
      {"setting the host's clock", "receive_player_timer", {0, 10}},
      {"a clock of the wrong type", "receive_player_timer", {0, "soon"}},
      {"committing for the host's side", "multiplayer_commit_hash", {0, hash64}},
      {"a commitment of 63 characters", "multiplayer_commit_hash", {0, std::string(63, 'a')}},
      {"a commitment of 65 characters", "multiplayer_commit_hash", {0, std::string(65, 'a')}},
      {"a commitment in capitals", "multiplayer_commit_hash", {0, std::string(64, 'A')}},
      {"a commitment that is a number", "multiplayer_commit_hash", {0, 5}},
      {"a reveal before any commitment", "send_action_reveal", {0, std::string(32, 'a'), "Punch", {}, {}}},
      {"a reveal for the host's side", "send_action_reveal", {0, std::string(32, 'a'), "Punch", {}, {}}},
      {"the departure of the host", "player_disconnected", {1}},
      {"a step of the commitment", "submit_action", {"Punch", {}, {}}},
      {"the acceptance list", "_whitelist_rpc_method", {"stop_multiplayer"}},
      {"a plain operation", "stop_multiplayer", {}},
      {"a name outside the catalogue", "format_disk", {}},
      {"too many arguments", "opponent_tick", {1}},
      {"too few arguments", "multiplayer_commit_hash", {0}},
      // Side -1 stands for the guest's own side.
      {"opening the character select", "open_chara_select", {}},
      {"a name colour for the host's side", "sync_name_color", {0, "00ff00"}},
      {"a name colour of five digits", "sync_name_color", {-1, "00ff0"}},
      {"a name colour that is not hex", "sync_name_color", {-1, "00ffzz"}},
      {"a name colour with a hash", "sync_name_color", {-1, "#00ff0"}},
      {"a name colour that is a number", "sync_name_color", {-1, 65280}},
      {"a character choice for the host's side",
       "sync_character_selection",
       {0, Dictionary{{"name", "Ninja"}}}},
      {"a character that is not a record", "sync_character_selection", {-1, "Ninja"}},
      {"a character without a name", "sync_character_selection", {-1, Dictionary{{"seed", 1}}}},
      {"a style that is not a record", "sync_character_selection", {-1, Dictionary{{"name", "Ninja"}}, 5}},
      {"a rematch request for the host's side", "send_rematch_request", {0}},
      {"a forfeit for the host's side", "player_forfeit", {0}},
      {"a forfeit for no side", "player_forfeit", {3}},
      {"an emote for the host's side", "player_emote", {0, "/em hi"}},
      {"an oversized emote", "player_emote", {-1, std::string(MAX_CHAT_MESSAGE_BYTES + 1, 'e')}},
      {"a chat line as the host's side", "send_chat_message", {0, "gg"}},
      {"an oversized chat line", "send_chat_message", {-1, std::string(MAX_CHAT_MESSAGE_BYTES + 1, 'x')}},
      {"a chat line that is not a text", "send_chat_message", {-1, 5}},
      {"a chat line one character over the limit",
       "send_chat_message",
       {-1, std::string(MAX_CHAT_MESSAGE_CHARS + 1, 'x')}},
      {"an emote of two-byte characters one over the limit",
       "player_emote",
       {-1, "/em " + [] {
          std::string s;
          // "/em " already takes 4 characters, and the loop adds the limit less 3. With a limit of
          // 100, i runs from 0 to 96, which gives 97 characters and 101 in all, one too many.
          for (std::size_t i = 0; i + 4 <= MAX_CHAT_MESSAGE_CHARS; ++i) s += "\u00e9";
          return s;
        }()}},
      {"a style-save request with an oversized name",
       "receive_style_save_request",
       {0, std::string(MAX_PLAYER_NAME_BYTES + 1, 'n'), "Blue"}},
      {"a style-save request for no side", "receive_style_save_request", {9, "Gil", "Blue"}},
      {"a style-save answer for the host's side", "receive_style_save_response", {0, 0, "Gil", true}},
      {"a style-save answer that is not a bool", "receive_style_save_response", {-1, 0, "Gil", 1}},
      {"refusing a resync nobody asked for", "deny_resim", {}},
      {"agreeing to a resync nobody asked for", "multiplayer_resim", {}},
      {"a record nobody agreed to",
       "send_opponent_replay_for_resim",
       {Dictionary{{1, Dictionary{}}, {2, Dictionary{}}}, {}, {}}},
      {"a rebuild without a record", "finalize_resim", {}},
      {"the host's start press", "go_button_pressed", {}},
      {"ready without a locked-in match", "go_button_activate", {}},
      {"lacking characters without a locked-in match", "match_mods_missing", {-1, Array{"Ninja"}}},
  };
  for (const Case& c : cases) {
    // The table is const and shared by all rows, so the real sides are put into a copy.
    Array args = c.args;
    // Side 0 stands for the host's side in the table.
    if (!args.empty() && args[0] == Variant(0)) args[0] = h();
    if (!args.empty() && args[0] == Variant(-1)) args[0] = g();
    // end_turn_simulation carries the side as its second argument, after the tick, where the
    // replacement of the first argument does not reach it. For the clock this overwrites the time
    // with another whole number, which leaves the host's side in front as the thing that is wrong.
    if (c.method == "end_turn_simulation" || c.method == "receive_player_timer") args[1] = h();
    // This row is about the type, so it names the guest's own side, which a clock may be sent for,
    // and puts back the text that the line above has just overwritten. Wrapping the literal in
    // std::string compares the characters; two bare literals would compare addresses.
    if (c.method == "receive_player_timer" && c.what == std::string("a clock of the wrong type")) {
      args[0] = g();
      args[1] = "soon";
    }
    // With the guest's own side in place, the fractional type of 41.0 is the reason left for a
    // refusal.
    if (c.method == "end_turn_simulation" && c.what == std::string("a turn tick that is not whole"))
      args[1] = g();
    // The snapshot is taken anew for each row, so a change let through by one row is reported
    // there and not again by the rows after it. The signals counter is not reset, so it keeps
    // failing from the first offending row onwards.
    const Observed before = observe();
    engine::LogCapture log;
    guest_sends(c.method, args);
    EXPECT_EQ(observe(), before) << c.what;
    EXPECT_EQ(signals, 0) << c.what;
    EXPECT_TRUE(log.contains("Network: refused")) << c.what;
    // A malformed call must not reach the player as an error message. Contrast the mismatched
    // reveal further down, which is both refused and shown.
    EXPECT_TRUE(host.errors.empty()) << c.what;
  }
}

TEST_F(HostilePeer, RefusesPacketsThatAreNoCall) {
  // These rows fail before any method could be looked up: some cannot be read as a value, others
  // can but do not have the shape of a call.
  const engine::Bytes cases[] = {
      {},
      {0xc1},                                             // no such type byte
      {0x92, 0xa3, 'f', 'o', 'o'},                        // cut short
      engine::encode_msgpack(Variant(42)),                // not an array
      engine::encode_msgpack(Array{"opponent_tick", 5}),  // arguments not an array
      engine::Bytes(70 * 1024, 0x90),                     // oversized
  };
  for (const engine::Bytes& packet : cases) {
    const Observed before = observe();
    engine::LogCapture log;
    // The bytes go onto the link as they are, because a call helper could not produce most of
    // these rows. They wait there until the pump lets the host read them.
    raw_guest->send(packet);
    pump();
    EXPECT_EQ(observe(), before);
    EXPECT_TRUE(log.contains("Network: refused")) << packet.size() << " bytes";
  }
}

TEST_F(HostilePeer, ARevealThatDoesNotMatchItsCommitmentIsRefused) {
  const std::string nonce(32, '1');
  guest_sends("multiplayer_commit_hash", {g(), compute_commit_hash(g(), nonce, "Punch", {}, {})});
  engine::LogCapture log;
  // Side and nonce are those of the commitment and only the action differs, so the host's
  // recomputed hash comes out different.
  guest_sends("send_action_reveal", {g(), nonce, "Idle", {}, {}});
  EXPECT_EQ(host.errors, std::vector<std::string>{"you're playing casualty bro"});
  EXPECT_TRUE(host.received[g()].empty());
  EXPECT_TRUE(log.contains("does not match"));
}

// Here the reveal agrees with its commitment, so the hash check passes and the refusal has to come
// from judging the action itself. Unlike a mismatch, this ends the session.
TEST_F(HostilePeer, ACommittedActionThePeerMayNotPlayStopsTheMatch) {
  struct Case {
    const char* what;
    Variant action, data, extra;
  };
  const Case cases[] = {
      {"undo", "Undo", {}, {}},
      {"continue on its own", "ContinueAuto", {}, {}},
      {"a state the fighter lacks", "Fireball", {}, {}},
      {"data for a move that takes none", "Punch", Dictionary{{"x", 1}}, {}},
      {"an extra of the wrong shape", "Punch", {}, Dictionary{{"DI", "left"}}},
      {"an action that is not a text", 12, {}, {}},
  };
  // Each case on its own pair of machines.
  for (const Case& c : cases) {
    auto [host_link, guest_link] = MemoryLink::make_pair();
    // The pointer has to be read before guest_link is moved into the session below. It lets the
    // test write to the guest's end while b's session owns the link.
    MemoryLink* raw = guest_link.get();
    Machine a, b;
    a.network.open_link(std::move(host_link), "Hana");
    b.network.open_link(std::move(guest_link), "Gil");
    auto pump_both = [&] {
      // A reply needs a further round to be read, hence several of them. The 0 passes no time, so
      // no timeout can interfere.
      for (int i = 0; i < 4; ++i) {
        a.network.update(0);
        b.network.update(0);
      }
    };
    pump_both();
    a.network.assign_players();
    pump_both();
    a.bind_fighters();
    // Valid only after the pump above, which carries the assigned sides to b.
    const std::int64_t bs = b.network.player_id;
    a.network.rpc_("end_turn_simulation", {40, a.network.player_id});
    b.network.rpc_("end_turn_simulation", {40, bs});
    pump_both();
    a.network.submit_action("Punch", {}, {});
    const std::string nonce(32, '2');
    // The hash is built from the very values that the reveal sends later. Any difference between
    // the two would end in the mismatch path and leave the check on the action untried.
    raw->send(encode_call("multiplayer_commit_hash",
                          {bs, compute_commit_hash(bs, nonce, c.action, c.data, c.extra)}));
    pump_both();
    // Capturing starts after the commitment has been delivered, so the refusal found below belongs
    // to the reveal.
    engine::LogCapture log;
    raw->send(encode_call("send_action_reveal", {bs, nonce, c.action, c.data, c.extra}));
    pump_both();
    EXPECT_TRUE(a.received[bs].empty()) << c.what;
    EXPECT_EQ(
        a.errors,
        std::vector<std::string>{"The opponent sent an action that cannot be played. The match has stopped."})
        << c.what;
    EXPECT_FALSE(a.network.multiplayer_active) << c.what;
    EXPECT_TRUE(log.contains("refused revealed action")) << c.what;
  }
}

TEST_F(HostilePeer, RepeatsChangeNothing) {
  guest.network.submit_action("Idle", {}, {});
  pump();
  ASSERT_EQ(host.received[g()], std::vector<std::string>{"Idle"});
  // The finished turn raised signals of its own; from here on only the repeats are counted.
  signals = 0;
  // A copy, not a reference: it is compared with the same map entry after the second commitment
  // has arrived.
  const std::string commitment = host.network.commit_hashes[g()];
  // The probe re-sends the commitment and the reveal; both are already held.
  host.network.rpc_("check_opponent_sent_action");
  pump();
  // Well formed and for the guest's own side, but the turn already holds a commitment. The first
  // one has to stay, or a player could change the action after seeing the other's.
  guest_sends("multiplayer_commit_hash", {g(), std::string(64, 'b')});
  EXPECT_EQ(host.received[g()], std::vector<std::string>{"Idle"});
  EXPECT_EQ(host.network.commit_hashes[g()], commitment);
  EXPECT_EQ(signals, 0);
}

}  // namespace
}  // namespace net::test

namespace net::test {
namespace {

// A machine that is neither side (a third client of a relay, a forged id) naming the guest's side:
// each of the turn's calls is refused as it would be taken from the guest itself.
TEST_F(HostilePeer, AThirdSendersTicksCommitmentsRevealsAndClocksAreRefused) {
  constexpr std::int64_t THIRD = 77;
  const std::string nonce(32, '2');
  // Computed for the guest's side, so the calls below are what the guest itself could send and
  // differ only in who sends them.
  const std::string hash = compute_commit_hash(g(), nonce, "Idle", {}, {});
  const auto from_third = [&](const std::string& method, const Array& args) {
    // The in-memory link has just two ends, so the packet is handed to the host's session directly
    // with the sender's id beside it. No pump is needed.
    host.network.receive_packet(THIRD, encode_call(method, args));
  };
  // One snapshot serves all three calls, since none of them may leave a trace.
  const Observed before = observe();
  struct Case {
    const char* method;
    Array args;
  } cases[] = {
      {"end_turn_simulation", {41, g()}},
      {"multiplayer_commit_hash", {g(), hash}},
      {"receive_player_timer", {g(), 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    engine::LogCapture log;
    from_third(c.method, c.args);
    EXPECT_EQ(observe(), before);
    EXPECT_EQ(signals, 0);
    EXPECT_TRUE(log.contains("refused")) << c.method;
  }
  // With the guest's own commitment in, a matching reveal from the third is still not the guest's.
  guest_sends("multiplayer_commit_hash", {g(), hash});
  // Without this commitment in place, the third sender's reveal could be refused merely for coming
  // too early.
  ASSERT_EQ(host.network.commit_hashes[g()], hash);
  from_third("send_action_reveal", {g(), nonce, "Idle", {}, {}});
  EXPECT_TRUE(host.received[g()].empty());
  // The refused reveal must not be stored either, or it would stand in the way of the real one
  // sent next.
  EXPECT_FALSE(host.network.action_inputs[g()].set);
  // The same reveal from the guest is taken.
  guest_sends("send_action_reveal", {g(), nonce, "Idle", {}, {}});
  EXPECT_EQ(host.received[g()], std::vector<std::string>{"Idle"});
  EXPECT_TRUE(host.errors.empty());
}

}  // namespace
}  // namespace net::test

namespace net::test {
namespace {

// The commitment covers every value inside the record, not only its shape: a reveal that keeps the
// action and the keys but changes a value is refused.
TEST_F(HostilePeer, ARevealWithOtherValuesInsideItsDataOrExtraIsRefused) {
  const std::string nonce(32, '3');
  const Variant committed_data = Dictionary{{"x", 50}, {"y", 0}};
  const Variant committed_extra = Dictionary{{"DI", Dictionary{{"x", 10}, {"y", 0}}}, {"feint", false}};
  struct Case {
    const char* what;
    Variant data, extra;
  } cases[] = {
      {"x of data", Dictionary{{"x", 100}, {"y", 0}}, committed_extra},
      {"a value nested in extra", committed_data,
       Dictionary{{"DI", Dictionary{{"x", -10}, {"y", 0}}}, {"feint", false}}},
      {"a flag of extra", committed_data,
       Dictionary{{"DI", Dictionary{{"x", 10}, {"y", 0}}}, {"feint", true}}},
  };
  // One commitment serves all rows: a mismatched reveal leaves it in place, so the next one is
  // measured against it again.
  guest_sends("multiplayer_commit_hash",
              {g(), compute_commit_hash(g(), nonce, "Punch", committed_data, committed_extra)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Checks the hash function by itself first. If it skipped nested values, changing x from 10 to
    // -10 inside DI would give equal hashes, and this line would show that the cause lies there
    // and not in the session.
    EXPECT_NE(compute_commit_hash(g(), nonce, "Punch", c.data, c.extra),
              compute_commit_hash(g(), nonce, "Punch", committed_data, committed_extra));
    engine::LogCapture log;
    guest_sends("send_action_reveal", {g(), nonce, "Punch", c.data, c.extra});
    EXPECT_TRUE(host.received[g()].empty());
    EXPECT_TRUE(log.contains("does not match"));
  }
  // One message for each mismatched reveal, three in all. The second and third could only be
  // judged because the session stays open after a mismatch.
  EXPECT_EQ(host.errors.size(), std::size(cases));
}

}  // namespace
}  // namespace net::test
