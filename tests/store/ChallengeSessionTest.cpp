// Challenges between lobby members over the stand-in store's peer-to-peer packets, through each
// lobby's own packet layer: the match they set up, the ways a challenge ends, the queue, a cancel that
// crosses an accept, rematch sides, replay challenges and quitting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionFixture.h"
#include "engine/MsgPack.h"

namespace store::testing {
namespace {

const Dictionary RULES{{"stage_width", 1500}, {"turn_time", 20}};

class ChallengeSessionTest : public SessionTest {
 protected:
  Game& player(const std::string& name) { return game(name, {}, true, true); }
  // alice owns a lobby with RULES published; the others have joined and hold them.
  std::int64_t lobby_of(Game& alice, std::initializer_list<Game*> others) {
    const std::int64_t lobby = open_lobby(alice, 8);
    // The owner publishes the settings before the others enter, so each joiner has to pick them up
    // from the lobby it joins.
    alice.lobby->update_match_settings(RULES);
    for (Game* g : others) enter(*g, lobby);
    settle(6);
    for (Game* g : others) EXPECT_EQ(g->lobby->MATCH_SETTINGS, RULES);
    return lobby;
  }
  // Fills in the account id and leaves the other fields at their defaults. The challenge calls in
  // these tests need no more than that to find their target.
  static LobbyMember member(Game& of) {
    LobbyMember m;
    m.steam_id = of.id;
    return m;
  }
  // Gives packets time to arrive and be answered. Two actions with no exchange() between them
  // happen before either side has heard of the other's, which is how the crossing case is made.
  void exchange() { settle(8); }
};

TEST_F(ChallengeSessionTest, AnAcceptSetsUpOneMatchWithOppositeSidesAndTheLobbysSettings) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  lobby_of(alice, {&bob});
  std::vector<std::int64_t> shown;
  alice.lobby->received_challenge.connect([&](std::int64_t id) { shown.push_back(id); });

  // Bob's own copy of the settings has been tampered with; the accepter plays the lobby's all the same.
  bob.lobby->MATCH_SETTINGS = Dictionary{{"stage_width", 9999}, {"made_up", true}};
  bob.lobby->challenge_user(member(alice));
  // The challenger is busy as soon as it asks, before any packet has been delivered.
  EXPECT_EQ(bob.lobby->get_status(), "busy");
  exchange();
  ASSERT_EQ(shown, std::vector<std::int64_t>{bob.id});
  EXPECT_EQ(alice.lobby->CHALLENGER_STEAM_ID, bob.id);
  // The settings alice holds for this challenge lack bob's invented key, so his altered copy has
  // not reached her.
  EXPECT_FALSE(alice.lobby->CHALLENGER_MATCH_SETTINGS.has("made_up"));
  EXPECT_EQ(alice.lobby->get_status(), "busy");

  alice.lobby->accept_challenge();
  exchange();
  EXPECT_EQ(alice.lobby->MATCH_SETTINGS, RULES);
  EXPECT_TRUE(alice.lobby->SETTINGS_LOCKED);
  using A = Game::Assigned;
  // An entry holds the player's own side, the account on side 1, the account on side 2, and replay
  // data, which is empty here. The challenger takes side 1. Both machines must agree on the two
  // accounts and differ in their own side.
  EXPECT_EQ(bob.assigned, (std::vector<A>{A{1, bob.id, alice.id, {}}}));
  EXPECT_EQ(alice.assigned, (std::vector<A>{A{2, bob.id, alice.id, {}}}));
  for (Game* g : {&alice, &bob}) {
    EXPECT_EQ(g->lobby->get_status(), "fighting");
    // Both machines have to arrive at the same key, although each sees the other as the opponent.
    EXPECT_EQ(g->lobby->current_match_key(), SteamLobby::match_key_for(alice.id, bob.id));
  }
  EXPECT_EQ(alice.lobby->get_player_id(alice.id), "2");
  EXPECT_EQ(bob.lobby->get_player_id(bob.id), "1");
  EXPECT_EQ(alice.lobby->get_opponent(alice.id), std::to_string(bob.id));

  // A repeated accept sets nothing up twice.
  alice.steam->sendP2PPacket(bob.id,
                             engine::encode_msgpack(Variant(Dictionary{{"challenge_accepted", alice.id}})),
                             P2P_SEND_RELIABLE, 0);
  // The packet was sent by hand and not through accept_challenge(), so it reaches bob when he is
  // already in the match. His list of assignments must stay at one entry.
  exchange();
  EXPECT_EQ(bob.assigned.size(), 1u);
}

// Goes through a table of endings. prepare runs before the challenge is sent and answer after it
// has been delivered. In the rows where alice turns challenges away by herself, nothing is shown
// and answer has nothing to do.
TEST_F(ChallengeSessionTest, AChallengeEndsUnacceptedInEveryWayAndBothSidesAreFreeAgain) {
  struct Case {
    const char* name;
    void (*prepare)(Game& challenged, Game& challenger);
    void (*answer)(Game& challenged, Game& challenger);
    bool shown;
    int declined_signals;  // on the challenger
  };
  // Bob gets a declined signal when alice or her settings turn him down, but not when he cancels,
  // since he already knows.
  const Case cases[] = {
      {"declined", [](Game&, Game&) {}, [](Game& d, Game&) { d.lobby->decline_challenge(); }, true, 1},
      {"cancelled", [](Game&, Game&) {}, [](Game&, Game& r) { r.lobby->cancel_challenge(); }, true, 0},
      {"do not disturb", [](Game& d, Game&) { d.busy_mode = true; }, [](Game&, Game&) {}, false, 1},
      {"blocked", [](Game& d, Game& r) { d.blocked.insert(r.id); }, [](Game&, Game&) {}, false, 1},
      {"fighting", [](Game& d, Game&) { d.lobby->set_status("fighting"); }, [](Game&, Game&) {}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each row with new players, so a block list, a status or a challenge from the row
    // before cannot affect this one.
    games_.clear();
    Game& alice = player("alice");
    Game& bob = player("bob");
    lobby_of(alice, {&bob});
    int shown = 0, declined = 0, withdrawn = 0;
    alice.lobby->received_challenge.connect([&](std::int64_t) { ++shown; });
    alice.lobby->challenger_cancelled.connect([&] { ++withdrawn; });
    bob.lobby->challenge_declined.connect([&] { ++declined; });
    c.prepare(alice, bob);
    bob.lobby->challenge_user(member(alice));
    exchange();
    // Checked before the answer, so this count comes from the challenge alone.
    EXPECT_EQ(shown, c.shown ? 1 : 0);
    c.answer(alice, bob);
    exchange();
    EXPECT_EQ(declined, c.declined_signals);
    // Alice is told of a withdrawal in the cancelled row and in no other. There, what was on her
    // screen went away without her doing.
    EXPECT_EQ(withdrawn, std::string(c.name) == "cancelled" ? 1 : 0);
    // However it ended, bob's target, opponent, settings lock and status must all be reset. Any
    // one left behind could block his next challenge.
    EXPECT_EQ(bob.lobby->CHALLENGING_STEAM_ID, 0);
    EXPECT_EQ(bob.lobby->OPPONENT_ID, 0);
    EXPECT_FALSE(bob.lobby->SETTINGS_LOCKED);
    EXPECT_EQ(bob.lobby->get_status(), "idle");
    EXPECT_EQ(alice.lobby->CHALLENGER_STEAM_ID, 0);
    EXPECT_TRUE(alice.assigned.empty());
    EXPECT_TRUE(bob.assigned.empty());
    // The challenged side can be challenged again at once (unless it chose not to be).
    if (c.shown) {
      // A second challenge takes the count from 1 to 2. If alice still held the first challenger,
      // this one would wait in the queue and not be shown.
      bob.lobby->challenge_user(member(alice));
      exchange();
      EXPECT_EQ(shown, 2);
    }
  }
}

TEST_F(ChallengeSessionTest, ACancelThatCrossesTheAcceptLeavesNobodyInAMatch) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  lobby_of(alice, {&bob});
  bob.lobby->challenge_user(member(alice));
  exchange();
  ASSERT_EQ(alice.lobby->CHALLENGER_STEAM_ID, bob.id);

  // Both act before either hears the other.
  alice.lobby->accept_challenge();
  // There is no exchange() since alice accepted, so her accept and this cancel pass each other on
  // the way.
  bob.lobby->cancel_challenge();
  ASSERT_EQ(alice.assigned.size(), 1u);  // alice went to the character select
  exchange();
  // Bob has already withdrawn when the accept arrives, so it must not start a match for him. Alice
  // was assigned at the moment she accepted, and it is the late cancel that brings her back.
  EXPECT_TRUE(bob.assigned.empty());
  EXPECT_EQ(alice.reloads, 1);  // back out of the character select
  // Both sides have to end up free. If one kept an opponent or a match key, it would wait for a
  // player who is not coming.
  for (Game* g : {&alice, &bob}) {
    EXPECT_EQ(g->lobby->OPPONENT_ID, 0);
    EXPECT_EQ(g->lobby->get_status(), "idle");
    EXPECT_EQ(g->lobby->current_match_key(), "");
  }
  EXPECT_EQ(alice.lobby->get_opponent(alice.id), "");
}

TEST_F(ChallengeSessionTest, ChallengesWaitInTurnBehindTheOneOnScreen) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  Game& carol = player("carol");
  Game& dave = player("dave");
  lobby_of(alice, {&bob, &carol, &dave});
  std::vector<std::int64_t> shown;
  alice.lobby->received_challenge.connect([&](std::int64_t id) { shown.push_back(id); });
  int dave_declined = 0;
  dave.lobby->challenge_declined.connect([&] { ++dave_declined; });

  // An exchange() after each challenge fixes the order in which alice receives them: bob first,
  // then carol, then dave.
  bob.lobby->challenge_user(member(alice));
  exchange();
  carol.lobby->challenge_user(member(alice));
  exchange();
  dave.lobby->challenge_user(member(alice));
  exchange();
  EXPECT_EQ(shown, std::vector<std::int64_t>{bob.id});
  // Bob is on screen and not counted here. The two that wait are carol and dave.
  ASSERT_EQ(alice.lobby->pending_challenges.size(), 2u);

  // A queued challenger that withdraws leaves the queue unseen.
  carol.lobby->cancel_challenge();
  exchange();
  EXPECT_EQ(alice.lobby->pending_challenges.size(), 1u);
  alice.lobby->decline_challenge();
  exchange();
  // Declining bob brings up the next in the queue. Carol has withdrawn, so that is dave, and her
  // id never appears in the list.
  EXPECT_EQ(shown, (std::vector<std::int64_t>{bob.id, dave.id}));
  // Waiting in the queue is not a refusal, so dave has heard nothing up to now.
  EXPECT_EQ(dave_declined, 0);

  // Accepting answers the rest busy: bob challenges again and waits, then is turned away.
  bob.lobby->challenge_user(member(alice));
  exchange();
  ASSERT_EQ(alice.lobby->pending_challenges.size(), 1u);
  // Counted from here on, because bob was already declined once above and that signal must not be
  // included.
  int bob_declined = 0;
  bob.lobby->challenge_declined.connect([&] { ++bob_declined; });
  alice.lobby->accept_challenge();
  exchange();
  EXPECT_EQ(bob_declined, 1);
  EXPECT_TRUE(alice.lobby->pending_challenges.empty());
  // The accept applies to dave, who is on screen, and not to bob, who waits behind him.
  EXPECT_EQ(alice.lobby->OPPONENT_ID, dave.id);
  EXPECT_EQ(dave.lobby->get_status(), "fighting");
  EXPECT_EQ(bob.lobby->get_status(), "idle");
}

// Plays a first match up to its start, then sets up a rematch with the two sides reloading in
// either order. Each machine works out its side separately, so they need a rule that gives
// opposite answers whatever the other side has cleared by then.
TEST_F(ChallengeSessionTest, ARematchNeverMakesBothMachinesHost) {
  // Whichever side reloads first, and whether or not its quit has emptied the other's member data.
  for (const bool alice_first : {true, false}) {
    SCOPED_TRACE(alice_first ? "alice reloads first" : "bob reloads first");
    games_.clear();
    Game& alice = player("alice");
    Game& bob = player("bob");
    lobby_of(alice, {&bob});
    // Alice is the higher account and challenges, so she is side 1: the id rule alone would swap.
    Game& challenger = alice.id > bob.id ? alice : bob;
    Game& challenged = alice.id > bob.id ? bob : alice;
    challenger.lobby->challenge_user(member(challenged));
    exchange();
    challenged.lobby->accept_challenge();
    exchange();
    // Marks the match as under way and records the other player as the rematch partner on both
    // sides. This has to come before the restart, which is where a rematch is told apart from an
    // ordinary return to the lobby.
    for (Game* g : {&alice, &bob}) {
      g->lobby->on_match_started();
      g->lobby->REMATCHING_ID = g == &alice ? bob.id : alice.id;
    }
    Game& first = alice_first ? alice : bob;
    Game& second = alice_first ? bob : alice;
    first.lobby->_on_main_scene_started();
    // Delivers whatever the first side's restart sent before the second side restarts, so the
    // second one works with the changed state.
    exchange();
    second.lobby->_on_main_scene_started();
    exchange();
    first.lobby->_setup_game_vs(first.lobby->REMATCHING_ID);
    second.lobby->_setup_game_vs(second.lobby->REMATCHING_ID);
    // The first entry is the original match and the second the rematch. The ASSERT protects the
    // reads at index 1.
    ASSERT_EQ(challenger.assigned.size(), 2u);
    ASSERT_EQ(challenged.assigned.size(), 2u);
    EXPECT_EQ(challenger.assigned[1].own_side, 1);
    EXPECT_EQ(challenged.assigned[1].own_side, 2);
    // The rematch keeps the sides of the first match: the challenger is on side 1 again, and both
    // machines list the two accounts in the same order.
    EXPECT_EQ(challenger.assigned[1], (Game::Assigned{1, challenger.id, challenged.id, {}}));
    EXPECT_EQ(challenged.assigned[1], (Game::Assigned{2, challenger.id, challenged.id, {}}));
  }
}

TEST_F(ChallengeSessionTest, AReplayChallengeResumesTheSameReplayOnBothSides) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  lobby_of(alice, {&bob});
  // One list of inputs per side, with side 2 empty. The frames are set on bob's game and kept out
  // of match_data, so the test can see that they are added on the way.
  const Dictionary frames{{"1", Array{Variant(Dictionary{{"tick", 40}})}}, {"2", Array{}}};
  const Dictionary match_data{{"selected_characters", Dictionary{{"1", "Ronin"}, {"2", "Wisp"}}}};
  bob.frames = frames;
  std::int64_t offered_side = 0;
  alice.lobby->received_replay_challenge.connect(
      [&](std::int64_t, const Dictionary&, std::int64_t side) { offered_side = side; });

  bob.lobby->begin_replay_challenge_pick();
  EXPECT_EQ(bob.lobby->get_status(), "busy");
  // The last argument is the side bob wants for himself. He challenges and still ends up on side
  // 2, unlike in an ordinary challenge, where the challenger is side 1.
  bob.lobby->replay_challenge_user(member(alice), match_data, 2);
  exchange();
  EXPECT_EQ(offered_side, 2);
  alice.lobby->accept_replay_challenge();
  exchange();

  // A deep copy, so adding the frames does not alter match_data. Both players must receive this
  // combined data, equal down to the last frame.
  Dictionary full = match_data.duplicate(true);
  full.set("frames", frames);
  using A = Game::Assigned;
  EXPECT_EQ(alice.assigned, (std::vector<A>{A{1, alice.id, bob.id, full}}));
  EXPECT_EQ(bob.assigned, (std::vector<A>{A{2, alice.id, bob.id, full}}));
  EXPECT_EQ(alice.lobby->get_player_id(alice.id), "1");
  EXPECT_EQ(bob.lobby->get_player_id(bob.id), "2");

  // Both load the characters and hear each other; a side whose opponent never reports gives up.
  int heard = 0;
  bob.lobby->replay_mods_loaded_received.connect([&] { ++heard; });
  alice.lobby->signal_replay_mods_loaded();
  exchange();
  EXPECT_EQ(heard, 1);
  // The flag remembers the report, so it still counts if it arrives before this side has finished
  // loading.
  EXPECT_TRUE(bob.lobby->remote_replay_mods_loaded);
  bob.lobby->signal_replay_mods_loaded();
  exchange();
  EXPECT_TRUE(alice.lobby->remote_replay_mods_loaded);
  EXPECT_TRUE(alice.errors.empty());

  // Clears the flag by hand, which puts alice in the position of a player whose opponent has never
  // reported.
  alice.lobby->remote_replay_mods_loaded = false;
  alice.lobby->signal_replay_mods_loaded();
  // Advances alice by one second per pass until the limit is reached or just passed; a limit of
  // 2500 ms would take three frames. Bob's game is not advanced here.
  for (int i = 0; i * 1000 < REPLAY_MODS_TIMEOUT_MS; ++i) frame(alice, 1000);
  EXPECT_EQ(alice.errors, std::vector<std::string>{std::string(REPLAY_MODS_TIMED_OUT_TEXT)});
  EXPECT_EQ(alice.lobby->OPPONENT_ID, 0);
}

TEST_F(ChallengeSessionTest, AReplayChallengeDeclinedForMissingCharactersSaysWhy) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  lobby_of(alice, {&bob});
  // Both start as nil, so the comparisons below also prove that the signal fired.
  Variant reason, detail;
  bob.lobby->replay_challenge_declined.connect([&](const Variant& r, const Variant& d) {
    reason = r;
    detail = d;
  });
  // An empty replay is enough, because alice declines before anything in it is used.
  bob.lobby->replay_challenge_user(member(alice), Dictionary{}, 1);
  exchange();
  alice.lobby->decline_replay_challenge_with_reason("missing_mods", Array{Variant("Ronin")});
  exchange();
  EXPECT_EQ(reason, Variant("missing_mods"));
  EXPECT_EQ(detail, Variant(Array{Variant("Ronin")}));
  EXPECT_EQ(bob.lobby->OPPONENT_ID, 0);
  // Bob must let go of the replay he offered, or it could be taken up by his next match.
  EXPECT_TRUE(bob.lobby->REPLAY_FULL_DATA.is_nil());
}

TEST_F(ChallengeSessionTest, OnlyTheOpponentsQuitEndsTheMatch) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  Game& carol = player("carol");
  lobby_of(alice, {&bob, &carol});
  bob.lobby->challenge_user(member(alice));
  exchange();
  alice.lobby->accept_challenge();
  exchange();

  // Carol is in the same lobby but is not alice's opponent. The quit packet names nobody, so alice
  // has to judge it by its sender.
  carol.steam->sendP2PPacket(alice.id, engine::encode_msgpack(Variant(Dictionary{{"match_quit", true}})),
                             P2P_SEND_RELIABLE, 0);
  exchange();
  EXPECT_EQ(alice.lobby->OPPONENT_ID, bob.id);
  EXPECT_EQ(alice.reloads, 0);

  // Bob leaves from the character select: alice, with no live match, goes back to the lobby.
  bob.lobby->quit_match();
  exchange();
  EXPECT_EQ(bob.lobby->get_status(), "idle");
  EXPECT_EQ(alice.lobby->OPPONENT_ID, 0);
  // The single reload comes from bob's quit; the count was still 0 after carol's packet.
  EXPECT_EQ(alice.reloads, 1);
  EXPECT_EQ(alice.lobby->get_opponent(alice.id), "");
}

// Covers three departures at once: the challenger on screen, a challenger in the queue, and a
// player who has been challenged.
TEST_F(ChallengeSessionTest, AChallengerThatLeavesTheLobbyLeavesNothingBehind) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  Game& carol = player("carol");
  Game& dave = player("dave");
  Game& erin = player("erin");
  lobby_of(alice, {&bob, &carol, &dave, &erin});
  std::vector<std::int64_t> shown;
  int withdrawn = 0, dave_declined = 0;
  alice.lobby->received_challenge.connect([&](std::int64_t id) { shown.push_back(id); });
  alice.lobby->challenger_cancelled.connect([&] { ++withdrawn; });
  dave.lobby->challenge_declined.connect([&] { ++dave_declined; });
  bob.lobby->challenge_user(member(alice));
  exchange();
  carol.lobby->challenge_user(member(alice));
  exchange();
  // Bob is on alice's screen and carol waits behind him.
  ASSERT_EQ(alice.lobby->pending_challenges.size(), 1u);
  // Dave's own challenge is on erin's screen when she leaves too.
  dave.lobby->challenge_user(member(erin));
  exchange();
  ASSERT_EQ(erin.lobby->CHALLENGER_STEAM_ID, dave.id);
  ASSERT_EQ(dave_declined, 0);

  // All three leave before any of it is delivered. Alice must not bring up carol when bob's
  // departure frees the screen, as carol has gone too.
  carol.lobby->leave_Lobby();
  bob.lobby->leave_Lobby();
  erin.lobby->leave_Lobby();
  exchange();
  EXPECT_EQ(shown, std::vector<std::int64_t>{bob.id});
  // One withdrawal, for bob, who was on screen. Carol was never shown, so her leaving gives no
  // signal.
  EXPECT_EQ(withdrawn, 1);
  EXPECT_TRUE(alice.lobby->pending_challenges.empty());
  EXPECT_EQ(alice.lobby->CHALLENGER_STEAM_ID, 0);
  EXPECT_EQ(alice.lobby->get_status(), "idle");
  // For dave, the challenged player's departure counts as a decline. Without it he would stay
  // busy, waiting for an answer that cannot come.
  EXPECT_EQ(dave_declined, 1);
  EXPECT_EQ(dave.lobby->OPPONENT_ID, 0);
  EXPECT_EQ(dave.lobby->get_status(), "idle");
}

}  // namespace
}  // namespace store::testing
