// Replay challenges between two sessions on the direct link: the offer, the checks the challenged
// side makes in their order, the answers, and the match both sides start. Everything the challenged
// side takes comes from the other machine, so a payload or a side without the expected shape must
// change nothing and send nothing back.

#include <filesystem>

#include "net/SessionFixture.h"
#include "net/relay/ChallengePayload.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/Version.h"

namespace net::test {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// Frames with one action a side at each of the ticks, ended by a knock-out.
Dictionary frames_to(std::int64_t last_tick) {
  // The loop writes both sides at ticks 0, 20, 40 and so on, and the last tick is then set on side
  // 1 alone. With 380 the loop reaches 380 itself, so the Kick replaces that Punch. With 379 the
  // loop stops at 360 and the Kick becomes an extra entry. Either way the greatest tick in the
  // frames is last_tick, which the tests of the game length depend on.
  Dictionary side1, side2;
  for (std::int64_t tick = 0; tick <= last_tick; tick += 20) {
    side1.set(tick, Dictionary{{"action", "Punch"}});
    side2.set(tick, Dictionary{{"action", "Block"}});
  }
  side1.set(last_tick, Dictionary{{"action", "Kick"}});
  return Dictionary{
      {1, side1}, {2, side2}, {"finished", true}, {"end_reason", "ko"}, {"emotes", Dictionary{}}};
}

// The match holds no frames: host_offers puts them into the replay manager, and tests that build a
// payload by hand set the "frames" key themselves.
Dictionary replay_match(const Variant& version = std::string(sim::VERSION)) {
  Dictionary data{{"selected_characters",
                   Dictionary{{1, Dictionary{{"name", "Ninja"}}}, {2, Dictionary{{"name", "Ninja"}}}}},
                  {"game_length", 500},
                  {"seed", 7},
                  {"restore_timers", false}};
  // A nil version leaves the key out altogether, which is a different payload from one with an
  // empty text as its version.
  if (!version.is_nil()) data.set("version", version);
  return data;
}

// What one machine heard of the challenge.
struct Heard {
  std::vector<std::string> received;  // "name side"
  std::vector<std::pair<std::string, Variant>> declined;
  int cancelled = 0;
  // One entry for each match_ready, so the size tells whether a match started, and how often.
  std::vector<Dictionary> ready;

  // The handlers hold a pointer to this recorder, so it must stay at its address for as long as
  // the network can emit.
  void listen(Network& network) {
    network.relay_replay_challenge_received.connect(
        [this](const std::string& name, const Dictionary&, std::int64_t side) {
          // Name and side are joined into one text such as "Hana 1", so that comparing the list
          // checks the number of offers, their order and both values at once.
          received.push_back(name + " " + std::to_string(side));
        });
    network.relay_replay_challenge_declined.connect(
        [this](const std::string& reason, const Variant& detail) { declined.emplace_back(reason, detail); });
    network.relay_replay_challenge_cancelled.connect([this] { ++cancelled; });
    network.match_ready.connect([this](const Dictionary& data) { ready.push_back(data); });
  }
};

// At rest means that all five fields are back at their start values, on whichever side of the
// challenge the machine stood. The challenger keeps relay_replay_data without the pending flag,
// while the challenged side has both, so testing the flag alone would miss an outgoing offer. Side
// 0 stands for none, as the valid sides are 1 and 2.
bool idle(const Network& network) {
  return network.relay_replay_data.is_nil() && !network.relay_replay_challenge_pending &&
         network.relay_replay_side == 0 && network.relay_replay_challenger_side == 0 &&
         network.relay_replay_challenger_name.empty();
}

// Two connected sessions, each with a replay manager and a recorder of its own, so what one
// machine does can be told from what the other does.
class ReplayChallenge : public Session {
 protected:
  void SetUp() override {
    connect_and_assign();
    host.network.replay_manager = &host_replays;
    guest.network.replay_manager = &guest_replays;
    // The recorders are attached after the sessions are connected, so they hold just what the test
    // itself brings about.
    host_heard.listen(host.network);
    guest_heard.listen(guest.network);
  }
  // The host picks a replay (its frames go into the replay manager) and offers it.
  void host_offers(std::int64_t side, const Dictionary& match = replay_match(),
                   std::int64_t last_tick = 380) {
    // The frames must be in the manager before the send, because the match passed to it carries
    // none. A failed ASSERT here leaves this helper only, and the test that called it goes on.
    ASSERT_TRUE(host_replays.replace_frames(frames_to(last_tick)));
    host.network.send_relay_replay_challenge(match, side);
    // Pumping carries the offer over and any automatic answer back, so a decline has already
    // reached the host when this returns.
    pump();
  }

  // Members are initialised in the order of their declaration, and the managers' initialisers read
  // this path, so it has to stand before them.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "stillframe-challenge";
  sim::ReplayManager host_replays{dir}, guest_replays{dir};
  Heard host_heard, guest_heard;
};

// The whole course of an accepted offer: the host chooses side 1 and keeps its data, the guest
// holds the offer as pending for side 2, and the acceptance makes both machines emit match_ready
// with equal data.
TEST_F(ReplayChallenge, AnAcceptedChallengeStartsTheSameMatchOnBothSidesFromTheReplaysEnd) {
  host_offers(1);
  EXPECT_TRUE(host.network.relay_replay_data.is_dictionary());
  // The pending flag marks an offer waiting for this machine's own answer, so it stays false on
  // the challenger.
  EXPECT_FALSE(host.network.relay_replay_challenge_pending);
  ASSERT_EQ(guest_heard.received, std::vector<std::string>{"Hana 1"});
  EXPECT_TRUE(guest.network.relay_replay_challenge_pending);
  // The offer names the challenger's side, 1, and the guest takes the one left over, 2.
  EXPECT_EQ(guest.network.relay_replay_side, 2);
  EXPECT_EQ(guest.network.relay_replay_challenger_name, "Hana");

  guest.network.accept_relay_replay_challenge();
  pump();
  ASSERT_EQ(host_heard.ready.size(), 1u);
  ASSERT_EQ(guest_heard.ready.size(), 1u);
  EXPECT_EQ(host_heard.ready[0], guest_heard.ready[0]);
  const Dictionary& data = host_heard.ready[0];
  // The frames are handed to the replay managers and taken out of the match data, which is why
  // they are compared through the managers further down.
  EXPECT_FALSE(data.has("frames"));
  EXPECT_EQ(data.get("replay_challenge"), Variant(true));
  EXPECT_EQ(data.get("singleplayer"), Variant(false));
  EXPECT_EQ(data.get("seed"), Variant(7));
  // The replay ends at tick 380 of a 500 tick game, close enough to the end for the length to
  // become 380 + 3600 = 3980.
  EXPECT_EQ(data.get("game_length"), Variant(380 + 3600));

  // The challenger plays the side it chose, on both machines.
  EXPECT_EQ(host.network.player_id, 1);
  EXPECT_EQ(guest.network.player_id, 2);
  EXPECT_EQ(host.network.network_ids, guest.network.network_ids);
  // The map leads from a player's number to a network id. Both machines must hold the same one,
  // with the challenger's id under the side it chose.
  EXPECT_EQ(host.network.network_ids.at(1), host.network.get_self_id());
  for (Machine* machine : {&host, &guest}) {
    EXPECT_TRUE(machine->network.relay_replay_data.is_nil());
    EXPECT_FALSE(machine->network.relay_replay_challenge_pending);
    EXPECT_TRUE(machine->network.multiplayer_active);
  }
  // Both managers are left playing the replay back inside a running game. The recorded frames say
  // "finished" with the reason "ko", and both must be cleared, since the match goes on from where
  // the recording stops.
  for (sim::ReplayManager* replays : {&host_replays, &guest_replays}) {
    EXPECT_TRUE(replays->playback);
    EXPECT_TRUE(replays->replaying_ingame);
    EXPECT_FALSE(replays->is_finished());
    EXPECT_EQ(replays->end_reason(), "");
    // The Kick stands only at the last tick, so finding it shows that the frames arrived up to
    // their end.
    EXPECT_EQ(replays->get_last_action(1)->get("action"), Variant("Kick"));
  }
  EXPECT_EQ(host_replays.frames(), guest_replays.frames());
}

// The limit lies 120 ticks before the end of the game. A replay to tick 380 of 500 leaves exactly
// 120 and gives 3980, while one to 379 leaves 121 and keeps 500. Without a length 3000 is assumed,
// so 2880 is lengthened and 2879 is not, and then no length is added to the data either. A length
// sent as a float, 250.0, counts like a whole number.
TEST_F(ReplayChallenge, TheGameIsLengthenedOnlyWhenTheReplayReachesNearItsEnd) {
  struct Case {
    Variant game_length;
    std::int64_t last_tick;
    Variant expected;
  } cases[] = {
      {500, 380, 380 + 3600}, {500, 379, 500},          {{}, 2880, 2880 + 3600},  // absent counts as 3000
      {{}, 2879, {}},         {250.0, 140, 140 + 3600},
  };
  for (const Case& c : cases) {
    Dictionary payload = replay_match();
    // replay_match always sets 500, so the key is removed first, and the cases with a nil length
    // then run without it.
    payload.erase("game_length");
    if (!c.game_length.is_nil()) payload.set("game_length", c.game_length);
    payload.set("frames", frames_to(c.last_tick));
    // The assignment is called directly on the host: the length is worked out from the payload
    // alone, so neither an offer nor an answer is needed.
    host.network.assign_players_for_replay_challenge(payload);
    ASSERT_FALSE(host_heard.ready.empty());
    // The nil default makes an absent key equal to a nil expectation, which is how the 2879 case
    // checks that none was added.
    EXPECT_EQ(host_heard.ready.back().get("game_length", {}), c.expected) << c.last_tick;
  }
}

// These declines come from the guest's machine without its player being asked: no offer is
// announced there, and the host gets a reason with a detail from which the message is built.
TEST_F(ReplayChallenge, TheChallengedSideDeclinesWhatItCannotPlayAndTheChallengerHearsWhy) {
  struct Case {
    const char* name;
    Dictionary match;
    std::string reason;
    Variant detail;
    std::string text;
  } cases[] = {
      {"a version with another suffix", replay_match(std::string(sim::VERSION) + "-beta"), "version",
       std::string(sim::VERSION) + "-beta",
       "Opponent is on a different game version (" + std::string(sim::VERSION) + "-beta)."},
      {"characters not installed",
       [] {
         Dictionary m = replay_match();
         // The detail lists these names without the part up to the double underscore, so
         // "F-1a2b__Goblin" is reported as "Goblin".
         m.set("selected_characters", Dictionary{{1, Dictionary{{"name", "F-1a2b__Goblin"}}},
                                                 {2, Dictionary{{"name", "F-3c4d__Golem"}}}});
         return m;
       }(),
       "missing_mods", Array{"Goblin", "Golem"}, "Opponent is missing required mods:\nGoblin, Golem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the host's list is emptied between the cases. The guest's list of offers must stay
    // empty through all of them.
    host_heard.declined.clear();
    host_offers(2, c.match);
    EXPECT_TRUE(guest_heard.received.empty());
    EXPECT_TRUE(idle(guest.network));
    // The decline also clears the challenger's outgoing data, so the host can make the next case's
    // offer.
    EXPECT_TRUE(idle(host.network));
    ASSERT_EQ(host_heard.declined.size(), 1u);
    EXPECT_EQ(host_heard.declined[0].first, c.reason);
    EXPECT_EQ(host_heard.declined[0].second, c.detail);
    EXPECT_EQ(Network::replay_challenge_decline_text(c.reason, c.detail), c.text);
  }
  // "busy" needs no detail. An empty reason, which is what a player's own decline sends, gives the
  // general text.
  EXPECT_EQ(Network::replay_challenge_decline_text("busy", {}), "Opponent is busy right now.");
  EXPECT_EQ(Network::replay_challenge_decline_text("", {}), "Replay challenge declined.");
}

// An absent version, an empty one and the same one all pass the version check, so the offer
// reaches the guest's player.
TEST_F(ReplayChallenge, APayloadWithoutAVersionOrWithTheSameOneIsOffered) {
  for (const Variant& version : {Variant(), Variant(""), Variant(std::string(sim::VERSION))}) {
    guest_heard.received.clear();
    host_offers(1, replay_match(version));
    EXPECT_EQ(guest_heard.received.size(), 1u);
    // Declining returns both machines to rest, which the next round of the loop needs, and sends
    // an empty reason, unlike the automatic declines.
    guest.network.decline_relay_replay_challenge();
    pump();
    ASSERT_FALSE(host_heard.declined.empty());
    EXPECT_EQ(host_heard.declined.back().first, "");
    EXPECT_TRUE(idle(host.network));
    EXPECT_TRUE(idle(guest.network));
  }
}

// Covers two ways for offers to collide: a second one arriving while the first still waits for an
// answer, and two that pass each other on the way.
TEST_F(ReplayChallenge, ASecondOrCrossingChallengeIsDeclinedAsBusyAndLeavesBothIdle) {
  host_offers(1);
  ASSERT_TRUE(guest.network.relay_replay_challenge_pending);
  // The host sends another while the first waits: the guest answers busy and drops both.
  host.network.relay_replay_data = {};
  // The host's record of its first offer has just been emptied, so the host has none out while the
  // guest still holds that offer as pending.
  host_offers(2);
  EXPECT_TRUE(idle(guest.network));
  EXPECT_TRUE(idle(host.network));
  ASSERT_EQ(host_heard.declined.size(), 1u);
  EXPECT_EQ(host_heard.declined[0].first, "busy");

  // Both offer before either hears the other.
  ASSERT_TRUE(host_replays.replace_frames(frames_to(100)));
  ASSERT_TRUE(guest_replays.replace_frames(frames_to(100)));
  // Both sends come before the single pump, so each machine receives the other's offer while its
  // own is still out. Each answers "busy" and drops its own, and no match starts on either side.
  host.network.send_relay_replay_challenge(replay_match(), 1);
  guest.network.send_relay_replay_challenge(replay_match(), 2);
  pump();
  EXPECT_TRUE(idle(host.network));
  EXPECT_TRUE(idle(guest.network));
  EXPECT_EQ(host_heard.declined.back().first, "busy");
  ASSERT_FALSE(guest_heard.declined.empty());
  EXPECT_EQ(guest_heard.declined.back().first, "busy");
  EXPECT_TRUE(host_heard.ready.empty());
  EXPECT_TRUE(guest_heard.ready.empty());
}

// Checks on the sending side: a refused send must leave the host without outgoing data and the
// guest without an offer.
TEST_F(ReplayChallenge, NoChallengeGoesOutDuringAMatchForABadSideOrWithoutAnOpponent) {
  sim::Game* const running = reinterpret_cast<sim::Game*>(&host);  // only its presence is read
  struct Case {
    const char* name;
    std::int64_t side;
    bool in_match;
  } cases[] = {{"side 0", 0, false}, {"side 3", 3, false}, {"during a match", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for the one case and put back to null right after the offer, because the pointer does
    // not lead to a real game and must not be followed.
    host.network.game = c.in_match ? running : nullptr;
    host_offers(c.side);
    host.network.game = nullptr;
    EXPECT_TRUE(idle(host.network));
    EXPECT_TRUE(guest_heard.received.empty());
  }
  host.network.unregister_player(guest.network.get_self_id());
  // An opponent id of 0 means that there is none. Side 1 is valid and no match is running, so the
  // lack of an opponent is all that holds this offer back.
  EXPECT_EQ(host.network.relay_opponent_id(), 0);
  host_offers(1);
  EXPECT_TRUE(idle(host.network));
  EXPECT_TRUE(guest_heard.received.empty());
}

TEST_F(ReplayChallenge, AChallengeDuringAMatchIsAnsweredBusy) {
  guest.network.game = reinterpret_cast<sim::Game*>(&guest);  // only its presence is read
  host_offers(1);
  // The pointer is needed only while the offer is handled, and nothing later may take it for a
  // game.
  guest.network.game = nullptr;
  EXPECT_TRUE(guest_heard.received.empty());
  ASSERT_EQ(host_heard.declined.size(), 1u);
  EXPECT_EQ(host_heard.declined[0].first, "busy");
}

// Unlike a wrong version or missing characters, a payload of the wrong shape gets no decline at
// all, and the host's state must be untouched.
TEST_F(ReplayChallenge, MalformedChallengesAreDroppedWithoutAnAnswer) {
  const Dictionary good = [] {
    Dictionary d = replay_match();
    d.set("frames", frames_to(60));
    return d;
  }();
  // Each bad payload differs from the good one in a single key, so its refusal can be put down to
  // that key.
  Dictionary bad_frames = good.duplicate(true);
  bad_frames.set("frames", Dictionary{{1, Dictionary{{"x", Dictionary{}}}}, {2, Dictionary{}}});
  Dictionary no_frames = good.duplicate(true);
  no_frames.erase("frames");
  struct Case {
    const char* name;
    // In the order of the call: the challenger's name, the packed payload and the side.
    Array args;
  } cases[] = {
      {"not bytes", {"Gil", "text", 1}},
      {"not a zlib stream", {"Gil", engine::Bytes{1, 2, 3}, 1}},
      {"no bytes", {"Gil", engine::Bytes{}, 1}},
      {"side 0", {"Gil", pack_challenge(good), 0}},
      {"side as text", {"Gil", pack_challenge(good), "1"}},
      {"frames with a tick that is not a number", {"Gil", pack_challenge(bad_frames), 1}},
      {"no frames", {"Gil", pack_challenge(no_frames), 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call is sent raw, past the checks of the normal send, so that the receiving side's
    // checks are the ones tested.
    guest_sends("receive_relay_replay_challenge", c.args);
    EXPECT_TRUE(host_heard.received.empty());
    // Checked for every case, so a name or side taken over before the frames proved bad would show
    // up here.
    EXPECT_TRUE(idle(host.network));
    EXPECT_TRUE(guest_heard.declined.empty());
  }
  // The same shape from the opponent is taken.
  guest_sends("receive_relay_replay_challenge", {"Gil", pack_challenge(good), 2});
  // The good payload passes by the same route and under the same name, which shows that the
  // refusals above were due to the arguments.
  EXPECT_EQ(host_heard.received, std::vector<std::string>{"Gil 2"});
}

TEST_F(ReplayChallenge, OnlyTheOpponentCanOfferAnswerOrWithdraw) {
  const Dictionary payload = [] {
    Dictionary d = replay_match();
    d.set("frames", frames_to(60));
    return d;
  }();
  // An id that is not the opponent's. receive_packet is given the sender's id directly, so no
  // third session is needed.
  const std::int64_t stranger = 99;
  host.network.receive_packet(
      stranger, encode_call("receive_relay_replay_challenge", {"Eve", pack_challenge(payload), 1}));
  EXPECT_TRUE(host_heard.received.empty());

  host_offers(1);
  for (const char* answer :
       {"receive_relay_replay_challenge_accepted", "receive_relay_replay_challenge_cancelled",
        "receive_relay_replay_challenge_declined"})
    guest.network.receive_packet(stranger, encode_call(answer, {}));
  // None of the three answers from the stranger may end, cancel or start anything: the host's
  // offer still waits on the guest.
  EXPECT_TRUE(guest.network.relay_replay_challenge_pending);
  EXPECT_TRUE(guest_heard.ready.empty());
  EXPECT_EQ(guest_heard.cancelled, 0);

  // The challenger's own acceptance cannot start the challenged side's match.
  host.network.relay_replay_data = {};
  // Here the sender is the true opponent, so it is the role that counts: an acceptance means
  // something only to the machine that made the offer, and the guest merely received one.
  host.network.rpc_("receive_relay_replay_challenge_accepted");
  pump();
  EXPECT_TRUE(guest.network.relay_replay_challenge_pending);
  EXPECT_TRUE(guest_heard.ready.empty());
}

TEST_F(ReplayChallenge, AcceptingWithoutTheOpponentRegisteredLeavesTheChallengePending) {
  host_offers(1);
  ASSERT_TRUE(guest.network.relay_replay_challenge_pending);
  // Only the guest forgets its opponent. Its acceptance then has nobody to go to, so it must not
  // start a match on one machine alone.
  guest.network.unregister_player(host.network.get_self_id());
  guest.network.accept_relay_replay_challenge();
  pump();
  EXPECT_TRUE(guest.network.relay_replay_challenge_pending);
  EXPECT_TRUE(guest.network.relay_replay_data.is_dictionary());
  EXPECT_TRUE(guest_heard.ready.empty());
  EXPECT_TRUE(host_heard.ready.empty());
  // The host heard no answer, so its offer is still out.
  EXPECT_TRUE(host.network.relay_replay_data.is_dictionary());
}

TEST_F(ReplayChallenge, CancellingWithdrawsAnOutgoingChallengeAndSendsNothingOtherwise) {
  // With no offer out, cancelling must send nothing, or the guest would be told of the end of a
  // challenge it never had.
  host.network.cancel_relay_replay_challenge();
  pump();
  EXPECT_EQ(guest_heard.cancelled, 0);

  host_offers(2);
  host.network.cancel_relay_replay_challenge();
  pump();
  EXPECT_EQ(guest_heard.cancelled, 1);
  EXPECT_TRUE(idle(guest.network));
  EXPECT_TRUE(idle(host.network));
  // An answer after the cancel finds nothing to start.
  guest.network.accept_relay_replay_challenge();
  pump();
  EXPECT_TRUE(host_heard.ready.empty());
}

TEST_F(ReplayChallenge, TheMatchStateResetClearsAChallenge) {
  host_offers(1);
  // The reset is called while the offer is still unanswered, so its data, flag, sides and name all
  // have to be cleared by it.
  guest.network.stop_multiplayer();
  EXPECT_TRUE(idle(guest.network));
}

}  // namespace
}  // namespace net::test
