/*
 * Drives several lobby sessions against a shared store and message mesh and checks what each
 * player sees of the others. A test builds games through the fixture, opens or enters lobbies,
 * then lets answers and messages arrive with settle or frame before it reads the results. Each
 * game gathers what its lobby reported in lists such as joined, failures and announced, so the
 * counts are running totals unless a test clears them. Some tests write to the store or call the
 * lobby's answer handlers directly, to produce data and answers the lobby did not ask for. The
 * last test checks the code generator alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "SessionFixture.h"

namespace store::testing {
namespace {

// Keeps the list's order, so one comparison against expected ids checks both who is present and in
// which order they stand.
std::vector<std::int64_t> ids_of(const std::vector<LobbyMember>& members) {
  std::vector<std::int64_t> ids;
  for (const LobbyMember& m : members) ids.push_back(m.steam_id);
  return ids;
}

TEST_F(SessionTest, TwoAndThreeGamesMeetByCodeAndBySearch) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  Game& carol = game("carol");
  // Both values must be set before open_lobby, because creation publishes them. Bob later reads
  // the name with its first four letters masked, "darn" becoming "####", and the flag as "No".
  alice.lobby->LOBBY_NAME = "darn good fights";
  alice.lobby->LOBBY_CHARLOADER_ENABLED = false;
  const std::int64_t lobby = open_lobby(alice);
  EXPECT_EQ(alice.joined, 1);
  EXPECT_TRUE(alice.lobby->am_i_lobby_owner());
  EXPECT_TRUE(alice.lobby->lobby_data_synced);  // its own new lobby is trusted at once

  // What the creation published, as a searcher reads it.
  const std::string code = alice.lobby->get_lobby_code();
  ASSERT_EQ(code.size(), 6u);
  std::string lower = code;
  // The cast through unsigned char matters: std::tolower is undefined for negative char values.
  // The lambda also spares transform from choosing between the overloads of tolower.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  bob.lobby->request_lobby_list(lower);
  settle();
  // The outer index counts answered searches and the inner one the lobbies found. These are
  // ASSERTs because the lines below index into both, and a shorter list would be read out of
  // range.
  ASSERT_EQ(bob.lists.size(), 1u);
  ASSERT_EQ(bob.lists[0].size(), 1u);
  EXPECT_EQ(bob.lists[0][0].as_int(), lobby);
  EXPECT_EQ(bob.steam->getLobbyData(lobby, "name"), "#### good fights");
  EXPECT_EQ(bob.steam->getLobbyData(lobby, "charloader"), "No");
  EXPECT_EQ(bob.steam->getLobbyData(lobby, "replay_challenge"), "Yes");
  EXPECT_EQ(bob.steam->getLobbyData(lobby, "version"), "1.4");  // no mods, no custom characters
  enter(bob, lobby);
  // Bob set neither flag in this test. He must end up with what alice published, "No" as false and
  // "Yes" as true.
  EXPECT_FALSE(bob.lobby->LOBBY_CHARLOADER_ENABLED);
  EXPECT_TRUE(bob.lobby->LOBBY_REPLAY_CHALLENGE_ENABLED);
  EXPECT_EQ(bob.lobby->LOBBY_OWNER, alice.id);
  EXPECT_FALSE(bob.lobby->am_i_lobby_owner());
  EXPECT_EQ(bob.packets->handshakes, 1);

  // By search with filters that match, and one that does not.
  carol.lobby->request_lobby_list("", "1.4", false, true);
  settle();
  ASSERT_EQ(carol.lists.size(), 1u);
  ASSERT_EQ(carol.lists[0].size(), 1u);
  carol.lobby->request_lobby_list("", "", true, false);  // custom characters only: none
  settle();
  // A search without matches still delivers a list, an empty one. Checking the count first tells
  // "nothing found" from "no answer came".
  ASSERT_EQ(carol.lists.size(), 2u);
  EXPECT_TRUE(carol.lists[1].empty());
  enter(carol, lobby);

  // Members stand in the order they entered, and each game must hold the same list, its own entry
  // included.
  const std::vector<std::int64_t> order{alice.id, bob.id, carol.id};
  for (Game* g : {&alice, &bob, &carol}) {
    EXPECT_EQ(ids_of(g->lobby->LOBBY_MEMBERS), order);
    for (const LobbyMember& m : g->lobby->LOBBY_MEMBERS) {
      EXPECT_EQ(m.status, "idle");
      EXPECT_FALSE(m.game_started);
    }
    EXPECT_TRUE(g->lobby->is_lobby_member(carol.id));
  }
  EXPECT_EQ(alice.lobby->get_lobby_member(bob.id)->steam_name, "bob");
  // Alice is told of the two who came after her, but not of her own entry.
  EXPECT_EQ(alice.users_joined, (std::vector<std::string>{"bob", "carol"}));
  // Inside a lobby no search starts.
  carol.lobby->request_lobby_list();
  settle();
  EXPECT_EQ(carol.lists.size(), 2u);
}

TEST_F(SessionTest, TheOwnerLeavingHandsTheLobbyOn) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  Game& carol = game("carol");
  const std::int64_t lobby = open_lobby(alice);
  enter(bob, lobby);
  enter(carol, lobby);

  alice.lobby->leave_Lobby();
  settle();
  // Leaving resets the leaver's own view, while bob and carol below keep the same lobby under a
  // new owner. Bob, who entered before carol, takes it over.
  EXPECT_EQ(alice.lobby->LOBBY_ID, 0);
  EXPECT_EQ(alice.lobby->LOBBY_OWNER, 0);
  EXPECT_TRUE(alice.lobby->LOBBY_MEMBERS.empty());
  for (Game* g : {&bob, &carol}) {
    EXPECT_EQ(g->lobby->LOBBY_OWNER, bob.id);
    EXPECT_EQ(ids_of(g->lobby->LOBBY_MEMBERS), (std::vector<std::int64_t>{bob.id, carol.id}));
    EXPECT_EQ(g->disconnected, std::vector<std::int64_t>{alice.id});
    EXPECT_EQ(g->users_left, std::vector<std::string>{"alice"});
    EXPECT_FALSE(g->lobby->is_lobby_member(alice.id));
  }
  EXPECT_TRUE(bob.lobby->am_i_lobby_owner());
  EXPECT_FALSE(carol.lobby->am_i_lobby_owner());
  // The new owner publishes; the old one can no longer.
  bob.lobby->update_match_settings(Dictionary{{"stage_width", 900}});
  // The read goes to the store's lobby data with no settle in between, so it does not depend on a
  // message that carol would have to receive first.
  EXPECT_EQ(carol.steam->getLobbyData(lobby, "match_settings_json"), R"({"stage_width":900})");

  // A member whose process ends is gone as well.
  const std::int64_t carol_id = carol.id;
  mesh_.by_id.erase(carol_id);
  // Index 2 is the third game made, which is carol. Making another game before her would shift
  // this index.
  games_.erase(games_.begin() + 2);
  // Carol sends no leave, so her end shows up only after some real time. The loop polls for at
  // most 200 rounds of 5 ms, about one second of sleeping, and stops early once bob is alone.
  // Running out of rounds is not itself a failure; the expectation after the loop reports it.
  for (int i = 0; i < 200 && bob.lobby->LOBBY_MEMBERS.size() != 1; ++i) {
    settle(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ids_of(bob.lobby->LOBBY_MEMBERS), std::vector<std::int64_t>{bob.id});
  // This list was not cleared since alice left, so it holds both departures in the order they
  // happened.
  EXPECT_EQ(bob.disconnected, (std::vector<std::int64_t>{alice.id, carol_id}));
}

TEST_F(SessionTest, TheMemberListIsAnnouncedOnceAFrameAndOnlyWhenItsShownDataChanged) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  const std::int64_t lobby = open_lobby(alice);
  enter(bob, lobby);
  settle();
  // Drops the lists announced while bob was coming in, so that the counts below start from zero.
  alice.announced.clear();

  // Two status writes arrive in one pump: one announcement, with the later value.
  bob.lobby->set_status("busy");
  bob.lobby->set_status("fighting");
  frame(alice);
  ASSERT_EQ(alice.announced.size(), 1u);
  // The first index is the announcement, the second the member. Bob entered after alice, so he
  // stands at 1.
  EXPECT_EQ(alice.announced[0][1].status, "fighting");
  settle();
  EXPECT_EQ(alice.announced.size(), 1u);

  // Health is not shown in the list; a persona change that alters nothing shown is not news either.
  EXPECT_TRUE(bob.steam->setLobbyMemberData(lobby, "hp_pct", "40"));
  ASSERT_TRUE(bob.steam->_forward("_test_set_persona", Array{"bob"}).as_bool());
  settle();
  EXPECT_EQ(alice.announced.size(), 1u);
  // The value did arrive, as this read shows, although the count above stayed at 1. Without this
  // check a lost write would pass as a write that was rightly not announced.
  EXPECT_EQ(alice.lobby->get_member_hp_pct(bob.id), 40);
  ASSERT_TRUE(bob.steam->_forward("_test_set_persona", Array{"bobby"}).as_bool());
  settle();
  ASSERT_EQ(alice.announced.size(), 2u);
  EXPECT_EQ(alice.announced[1][1].steam_name, "bobby");

  // The room screen refreshing on its own announces nothing new.
  alice.lobby->_get_Lobby_Members();
  settle();
  EXPECT_EQ(alice.announced.size(), 2u);

  // After leaving, the first list of the next visit is announced, whatever the last one was.
  bob.lobby->leave_Lobby();
  // An empty signature means there is no earlier list to compare with. If it were kept, returning
  // to a lobby with the same members and values could look unchanged and go unannounced.
  EXPECT_EQ(bob.lobby->_last_member_signature, "");
  settle();
  bob.announced.clear();
  bob.lobby->join_lobby(lobby);
  frame(bob);
  EXPECT_EQ(bob.announced.size(), 1u);
}

TEST_F(SessionTest, MemberDataIsCheckedWhereItIsRead) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  const std::int64_t lobby = open_lobby(alice);
  enter(bob, lobby);
  // key and written are what bob puts into the store; the other fields are what alice must then
  // read. A refused value reads as the field's default: an empty status, an id of 0 or no hp.
  struct Case {
    const char* key;
    const char* written;
    std::string status;
    std::int64_t player_id, opponent_id, spectating_id;
    // Optional because 0 is a real health value: "0" must read as 0, while "-1" must read as no
    // value.
    std::optional<std::int64_t> hp;
  };
  // Values are refused whole, not repaired. "150" is not clamped to 100, "4x" does not become 4
  // and "0012" does not become 12. "99999999999999999999" has 20 digits and exceeds the 64-bit
  // maximum of 9223372036854775807, so it reads as 0. For health both ends, 0 and 100, are
  // allowed.
  const Case cases[] = {
      {"status", "[color=red]admin[/color]", "", 0, 0, 0, std::nullopt},
      {"status", "spectating", "spectating", 0, 0, 0, std::nullopt},
      {"player_id", "3", "", 0, 0, 0, std::nullopt},
      {"player_id", "2", "", 2, 0, 0, std::nullopt},
      {"opponent_id", "-5", "", 0, 0, 0, std::nullopt},
      {"opponent_id", "0012", "", 0, 0, 0, std::nullopt},
      {"opponent_id", "99999999999999999999", "", 0, 0, 0, std::nullopt},
      {"spectating_id", "1001", "", 0, 0, 1001, std::nullopt},
      {"hp_pct", "150", "", 0, 0, 0, std::nullopt},
      {"hp_pct", "-1", "", 0, 0, 0, std::nullopt},
      {"hp_pct", "4x", "", 0, 0, 0, std::nullopt},
      {"hp_pct", "100", "", 0, 0, 0, 100},
      {"hp_pct", "0", "", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Blanks all five keys first, so that a value from the case before cannot satisfy or spoil
    // this one.
    for (const char* key : {"status", "player_id", "opponent_id", "spectating_id", "hp_pct"})
      ASSERT_TRUE(bob.steam->setLobbyMemberData(lobby, key, ""));
    ASSERT_TRUE(bob.steam->setLobbyMemberData(lobby, c.key, c.written));
    settle(1);
    alice.lobby->_get_Lobby_Members();
    // Looked up again in each round, after the refresh, so that no pointer is held across a
    // rebuilt list.
    const LobbyMember* m = alice.lobby->get_lobby_member(bob.id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->status, c.status) << c.key << "=" << c.written;
    EXPECT_EQ(m->player_id, c.player_id) << c.key << "=" << c.written;
    EXPECT_EQ(m->opponent_id, c.opponent_id) << c.key << "=" << c.written;
    EXPECT_EQ(m->spectating_id, c.spectating_id) << c.key << "=" << c.written;
    EXPECT_EQ(alice.lobby->get_member_hp_pct(bob.id), c.hp) << c.key << "=" << c.written;
  }
  // A member that only says it watches alice is no spectator of hers: that takes an accepted request.
  ASSERT_TRUE(bob.steam->setLobbyMemberData(lobby, "spectating_id", std::to_string(alice.id)));
  alice.lobby->_get_Lobby_Members();
  EXPECT_TRUE(alice.lobby->SPECTATORS.empty());
  ASSERT_TRUE(bob.steam->setLobbyMemberData(lobby, "status", "spectating"));
  alice.lobby->_get_Lobby_Members();
  EXPECT_TRUE(alice.lobby->SPECTATORS.empty());
}

TEST_F(SessionTest, AJoinOrCreateAnswerThatWasNotAskedForIsLeft) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  Game& carol = game("carol");
  const std::int64_t first = open_lobby(alice);
  const std::int64_t second = open_lobby(carol);

  // Bob asks to create, then to join before the creation is answered: he ends up in the joined lobby
  // only, and the lobby made for him is left (and, empty, closed).
  bob.lobby->create_lobby(LOBBY_AVAILABILITY::PUBLIC, 4);
  // There must be no settle before this call: the creation has to be still unanswered when the
  // join is asked for.
  bob.lobby->join_lobby(first);
  settle();
  EXPECT_EQ(bob.lobby->LOBBY_ID, first);
  EXPECT_EQ(bob.joined, 1);
  EXPECT_TRUE(bob.failures.empty());
  // Asks the store directly, because the lobby's own request starts no search while bob is in a
  // lobby. If the lobby made for him were still open, its id would turn up here as a third one.
  bob.steam->requestLobbyList();
  settle();
  for (const Variant& id : bob.lists.back()) EXPECT_TRUE(id.as_int() == first || id.as_int() == second);
  EXPECT_EQ(alice.steam->getNumLobbyMembers(first), 2);

  // The store puts him into another lobby without him asking: he steps out again and stays where he
  // was.
  bob.steam->joinLobby(second);
  settle();
  EXPECT_EQ(bob.lobby->LOBBY_ID, first);
  EXPECT_EQ(bob.joined, 1);
  EXPECT_EQ(carol.steam->getNumLobbyMembers(second), 1);
  EXPECT_EQ(ids_of(carol.lobby->LOBBY_MEMBERS), std::vector<std::int64_t>{carol.id});

  // A creation asked for while in a lobby does nothing.
  bob.lobby->create_lobby(LOBBY_AVAILABILITY::PUBLIC, 4);
  settle();
  EXPECT_EQ(bob.lobby->LOBBY_ID, first);
  EXPECT_EQ(alice.steam->getNumLobbyMembers(first), 2);
}

// An invitation to the lobby he is in, mid-match: the store is asked again, but nothing of a join is
// redone: no new entry, handshake, default member data, chat session or requests to the owner.
TEST_F(SessionTest, JoiningTheLobbyWeAreInRedoesNoJoinStep) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  const std::int64_t lobby = open_lobby(alice);
  enter(bob, lobby);
  bob.lobby->OPPONENT_ID = alice.id;
  bob.lobby->set_status("fighting");
  ASSERT_TRUE(bob.steam->setLobbyMemberData(lobby, "opponent_id", std::to_string(alice.id)));
  // A real join switches busy mode off, so finding it still on at the end shows that no join step
  // ran.
  bob.busy_mode = true;
  settle();
  // Taken as a baseline, since entering the lobby has already caused a handshake and a chat
  // session. The mesh log is cleared for the same reason: entries found later must stem from the
  // repeated join.
  const int handshakes = bob.packets->handshakes;
  const std::string chat_session = bob.lobby->_chat_session_token;
  mesh_.sent.clear();

  bob.lobby->join_lobby(lobby);
  // Checked before any settle, so the member list must not be emptied even for the time the
  // request is open.
  EXPECT_EQ(ids_of(bob.lobby->LOBBY_MEMBERS), (std::vector<std::int64_t>{alice.id, bob.id}));
  settle();
  // Passes the whole answer timeout at once. A wait left open by the repeated join would run out
  // here and show up in failures.
  bob.lobby->process_frame(LOBBY_ANSWER_TIMEOUT_MS);
  EXPECT_EQ(bob.lobby->LOBBY_ID, lobby);
  EXPECT_EQ(bob.joined, 1);
  EXPECT_TRUE(bob.failures.empty());
  EXPECT_EQ(bob.packets->handshakes, handshakes);
  EXPECT_EQ(bob.lobby->_chat_session_token, chat_session);
  EXPECT_TRUE(bob.busy_mode);
  EXPECT_EQ(bob.lobby->get_status(), "fighting");
  EXPECT_EQ(alice.steam->getLobbyMemberData(lobby, bob.id, "opponent_id"), std::to_string(alice.id));
  EXPECT_TRUE(mesh_.sent_with("request_match_settings", bob.id).empty());
  EXPECT_TRUE(mesh_.sent_with("request_chat_history", bob.id).empty());
  EXPECT_EQ(alice.steam->getNumLobbyMembers(lobby), 2);
  EXPECT_TRUE(alice.disconnected.empty());
  EXPECT_TRUE(alice.users_left.empty());
}

TEST_F(SessionTest, AFailedJoinIsShownWithItsReason) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  Game& carol = game("carol");
  // The lobby has room for two, so bob's entry fills it and carol must be refused.
  const std::int64_t lobby = open_lobby(alice, 2);
  enter(bob, lobby);

  carol.lobby->join_lobby(lobby);
  settle();
  EXPECT_EQ(carol.failures, std::vector<std::string>{"The lobby is now full."});
  carol.lobby->join_lobby(lobby + 1000);
  settle();
  EXPECT_EQ(carol.failures.back(), "This lobby no longer exists.");
  // Makes the store fail the next call of that name. It is armed directly before the join that
  // should use it up.
  ASSERT_TRUE(carol.steam->_forward("_test_fail_next", Array{"joinLobby"}).as_bool());
  carol.lobby->join_lobby(lobby);
  settle();
  EXPECT_EQ(carol.failures.back(), "Uh... something unexpected happened!");
  EXPECT_EQ(carol.lobby->LOBBY_ID, 0);
  EXPECT_EQ(carol.joined, 0);

  // A failed creation is shown too, and leaves the player outside any lobby.
  ASSERT_TRUE(carol.steam->_forward("_test_fail_next", Array{"createLobby"}).as_bool());
  carol.lobby->create_lobby(LOBBY_AVAILABILITY::FRIENDS, 4);
  settle();
  EXPECT_EQ(carol.failures.back(), CREATE_FAILED_TEXT);
  EXPECT_EQ(carol.lobby->LOBBY_ID, 0);

  // A failed join while in a lobby has already left that lobby, and says so.
  bob.lobby->join_lobby(lobby + 1000);
  settle();
  EXPECT_EQ(bob.lobby->LOBBY_ID, 0);
  EXPECT_EQ(bob.failures, std::vector<std::string>{"This lobby no longer exists."});
  EXPECT_EQ(alice.steam->getNumLobbyMembers(lobby), 1);
}

TEST_F(SessionTest, EveryJoinRefusalHasAText) {
  // This game runs without the store, so the only answers are those the test hands in below.
  Game& g = game("offline", {}, false);
  // Codes 42 and 0 have no text of their own and fall back to the general one, which shows the
  // number.
  const std::map<std::int64_t, std::string> texts = {
      {2, "This lobby no longer exists."},
      {3, "You don't have permission to join this lobby."},
      {6, "You are banned from this lobby."},
      {7, "You cannot join due to having a limited account."},
      {8, "This lobby is locked or disabled."},
      {9, "This lobby is community locked."},
      {10, "A user in the lobby has blocked you from joining."},
      {11, "A user you have blocked is in the lobby."},
      {42, "Could not join the lobby (error 42)."},
      {0, "Could not join the lobby (error 0)."},
  };
  for (const auto& [code, text] : texts) {
    // The join is asked for again in each round, because a refusal is shown only while its lobby
    // is the one being waited for.
    g.lobby->join_lobby(77);
    g.lobby->_on_Lobby_Joined(77, 0, false, code);
    ASSERT_FALSE(g.failures.empty());
    EXPECT_EQ(g.failures.back(), text) << code;
  }
  // A refusal for a lobby that was not asked for is not shown.
  const std::size_t shown = g.failures.size();
  g.lobby->_on_Lobby_Joined(78, 0, false, 2);
  EXPECT_EQ(g.failures.size(), shown);
}

TEST_F(SessionTest, WithoutTheStoreNothingIsEnteredAndAWaitEndsWithAMessage) {
  Game& g = game("offline", {}, false);
  g.lobby->create_lobby(LOBBY_AVAILABILITY::PUBLIC, 4);
  g.lobby->request_lobby_list("abc");
  // One millisecond short of the limit nothing may be shown; the single millisecond that follows
  // completes the wait. The search made meanwhile yields no list, not even an empty one.
  frame(g, LOBBY_ANSWER_TIMEOUT_MS - 1);
  EXPECT_TRUE(g.failures.empty());
  frame(g, 1);
  EXPECT_EQ(g.failures, std::vector<std::string>{std::string(JOIN_TIMED_OUT_TEXT)});
  EXPECT_FALSE(g.lobby->connected());
  EXPECT_TRUE(g.lists.empty());
  g.lobby->join_lobby(5);
  frame(g, LOBBY_ANSWER_TIMEOUT_MS);
  EXPECT_EQ(g.failures.size(), 2u);
  // The answer that comes after all is not taken.
  g.lobby->_on_Lobby_Joined(5, 0, false, LOBBY_JOIN_SUCCESS);
  EXPECT_FALSE(g.lobby->connected());
  EXPECT_EQ(g.joined, 0);
  // A wait that has run out must not fire again, so a further full timeout leaves the count at 2.
  frame(g, LOBBY_ANSWER_TIMEOUT_MS);
  EXPECT_EQ(g.failures.size(), 2u);
  // A creation whose own entry never comes is given up, not kept half made.
  g.lobby->create_lobby(LOBBY_AVAILABILITY::PUBLIC, 4);
  g.lobby->_on_Lobby_Created(1, 55);
  // The id is already set once the creation is answered, before the lobby is entered. That is why
  // the timeout below has to take it back to 0.
  EXPECT_EQ(g.lobby->LOBBY_ID, 55);
  frame(g, LOBBY_ANSWER_TIMEOUT_MS);
  EXPECT_EQ(g.lobby->LOBBY_ID, 0);
  EXPECT_EQ(g.failures.size(), 3u);
  // Nothing else does anything, and nothing crashes.
  g.lobby->leave_Lobby();
  g.lobby->update_match_settings(Dictionary{{"stage_width", 900}});
  g.lobby->lock_lobby_settings();
  EXPECT_FALSE(g.lobby->is_lobby_settings_locked());
  EXPECT_EQ(g.lobby->get_status(), "");
  EXPECT_EQ(g.lobby->steam_id_for_match_side(1), 0);
  EXPECT_TRUE(mesh_.sent.empty());
}

TEST_F(SessionTest, LeavingClearsTheChallengeReplayAndSpectateState) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  Game& carol = game("carol");
  const std::int64_t first = open_lobby(alice);
  const std::int64_t second = open_lobby(carol);
  enter(bob, first);

  SteamLobby& l = *bob.lobby;
  // Gives the fields values that differ from their cleared state, so that a forgotten reset is
  // noticed. PLAYER_SIDE is 2 because its cleared value is 1, not 0. A new per-lobby field belongs
  // both here and in clean.
  const auto dirty = [&] {
    l.CHALLENGING_STEAM_ID = alice.id;
    l.CHALLENGER_STEAM_ID = alice.id;
    l.CHALLENGER_MATCH_SETTINGS = Dictionary{{"stage_width", 800}};
    l.pending_challenges = Array{Variant(Dictionary{{"sender", alice.id}, {"type", "challenge"}})};
    l.choosing_replay_challenge = true;
    l.REPLAY_FULL_DATA = Dictionary{{"frames", Dictionary()}};
    l.REPLAY_CHALLENGER_SIDE = 2;
    l.remote_replay_mods_loaded = true;
    l.OPPONENT_ID = alice.id;
    l.PLAYER_SIDE = 2;
    l.REMATCHING_ID = alice.id;
    l.ACTIVE_MATCH_KEY = SteamLobby::match_key_for(alice.id, bob.id);
    l.SPECTATORS = {alice.id};
    l.SETTINGS_LOCKED = true;
    l.NEW_MATCH_SETTINGS = Dictionary{{"stage_width", 700}};
    l.lobby_chat_history = Array{Variant(Dictionary{{"steam_id", alice.id}, {"message", "hi"}})};
    l.match_chat_history = Dictionary{{l.ACTIVE_MATCH_KEY, Array()}};
  };
  // Shared by both ways out of a lobby; the text passed in tells in a failure message which of
  // them left something behind.
  const auto clean = [&](const char* when) {
    EXPECT_EQ(l.CHALLENGING_STEAM_ID, 0) << when;
    EXPECT_EQ(l.CHALLENGER_STEAM_ID, 0) << when;
    EXPECT_TRUE(l.CHALLENGER_MATCH_SETTINGS.empty()) << when;
    EXPECT_TRUE(l.pending_challenges.empty()) << when;
    EXPECT_FALSE(l.choosing_replay_challenge) << when;
    EXPECT_TRUE(l.REPLAY_FULL_DATA.is_nil()) << when;
    EXPECT_EQ(l.REPLAY_CHALLENGER_SIDE, 0) << when;
    EXPECT_FALSE(l.remote_replay_mods_loaded) << when;
    EXPECT_EQ(l.OPPONENT_ID, 0) << when;
    EXPECT_EQ(l.PLAYER_SIDE, 1) << when;
    EXPECT_EQ(l.REMATCHING_ID, 0) << when;
    EXPECT_EQ(l.current_match_key(), "") << when;
    EXPECT_EQ(l.REQUESTING_TO_SPECTATE, 0) << when;
    EXPECT_FALSE(l.SPECTATING) << when;
    EXPECT_EQ(l.SPECTATING_ID, 0) << when;
    EXPECT_TRUE(l.SPECTATORS.empty()) << when;
    EXPECT_FALSE(l.SETTINGS_LOCKED) << when;
    EXPECT_FALSE(l.NEW_MATCH_SETTINGS.has_value()) << when;
    EXPECT_TRUE(l.MATCH_SETTINGS.empty()) << when;
    EXPECT_TRUE(l.lobby_chat_history.empty()) << when;
    EXPECT_TRUE(l.match_chat_history.empty()) << when;
  };
  dirty();
  l.leave_Lobby();
  clean("after leaving");

  // Moving to another lobby while watching a fight there: the fighter is told first, then the old
  // lobby is left, and nothing of it reaches the new one.
  enter(bob, first);
  dirty();
  l.SPECTATING = true;
  l.SPECTATING_ID = alice.id;
  mesh_.sent.clear();
  l.join_lobby(second);
  // Read before settle, so the message must have been sent within join_lobby itself, while the old
  // lobby was still there to carry it.
  const auto ended = mesh_.sent_with("spectate_ended", bob.id);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].to, alice.id);
  EXPECT_EQ(ended[0].packet.get("spectate_ended").as_int(), bob.id);
  settle();
  EXPECT_EQ(l.LOBBY_ID, second);
  clean("in the next lobby");
  EXPECT_EQ(alice.steam->getNumLobbyMembers(first), 1);
}

TEST_F(SessionTest, StatusFollowsBusyModeAndSideLookupsUseTheMatch) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  const std::int64_t lobby = open_lobby(alice);
  bob.busy_mode = true;
  enter(bob, lobby);
  EXPECT_FALSE(bob.busy_mode);  // a join switches do-not-disturb off
  EXPECT_EQ(bob.lobby->get_status(), "idle");

  bob.busy_mode = true;
  // While busy mode is on, a request for "idle" is stored as "busy".
  bob.lobby->set_status("idle");
  EXPECT_EQ(bob.lobby->get_status(), "busy");
  bob.busy_mode = false;
  bob.lobby->OPPONENT_ID = alice.id;
  bob.lobby->set_status("fighting");
  bob.lobby->apply_busy_mode();  // the match owns the status
  EXPECT_EQ(bob.lobby->get_status(), "fighting");
  // With no opponent the status is free again, and applying busy mode, now off, turns "fighting"
  // into "idle".
  bob.lobby->OPPONENT_ID = 0;
  bob.lobby->apply_busy_mode();
  EXPECT_EQ(bob.lobby->get_status(), "idle");

  // Fighting: the own side is the own id, the other the opponent.
  bob.lobby->OPPONENT_ID = alice.id;
  // Bob's PLAYER_SIDE is 1 here, so side 1 is his own id and side 2 his opponent's.
  EXPECT_EQ(bob.lobby->steam_id_for_match_side(1), bob.id);
  EXPECT_EQ(bob.lobby->steam_id_for_match_side(2), alice.id);
  // Watching alice, who plays side 2 against someone.
  Game& carol = game("carol");
  enter(carol, lobby);
  ASSERT_TRUE(alice.steam->setLobbyMemberData(lobby, "player_id", "2"));
  ASSERT_TRUE(alice.steam->setLobbyMemberData(lobby, "opponent_id", std::to_string(bob.id)));
  carol.lobby->SPECTATING = true;
  carol.lobby->SPECTATING_ID = alice.id;
  // Carol has no match of her own, so the sides come from the data alice published: alice on side
  // 2, and her opponent bob on the side that remains.
  EXPECT_EQ(carol.lobby->steam_id_for_match_side(2), alice.id);
  EXPECT_EQ(carol.lobby->steam_id_for_match_side(1), bob.id);
  // The smaller id comes first, so both fighters build the same key whichever order they pass the
  // ids in. An id of 0 gives no key at all.
  EXPECT_EQ(SteamLobby::match_key_for(12, 7), "7_12");
  EXPECT_EQ(SteamLobby::match_key_for(0, 7), "");
}

TEST_F(SessionTest, OnlyMembersWhoseLinesWeHearAreAnnouncedLeaving) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  const std::int64_t lobby = open_lobby(alice);
  enter(bob, lobby);
  struct Case {
    std::int64_t state;
    bool muted;
    bool announced;
  };
  // The disconnection is reported in all four cases, but the announcement only for state 2 from a
  // member who is not muted.
  for (const Case c :
       {Case{2, false, true}, Case{2, true, false}, Case{8, false, false}, Case{16, false, false}}) {
    alice.users_left.clear();
    alice.disconnected.clear();
    alice.lobby->muted_users.clear();
    if (c.muted) alice.lobby->muted_users.insert(bob.id);
    // The handler is called by hand and bob does not really leave, which is why the same member
    // can serve for each round.
    alice.lobby->_on_Lobby_Chat_Update(lobby, bob.id, bob.id, c.state);
    EXPECT_EQ(alice.users_left.size(), c.announced ? 1u : 0u) << c.state << " " << c.muted;
    EXPECT_EQ(alice.disconnected, std::vector<std::int64_t>{bob.id}) << c.state;
  }
  // A change in some other lobby is none of ours.
  alice.disconnected.clear();
  alice.lobby->_on_Lobby_Chat_Update(lobby + 1, bob.id, bob.id, 2);
  EXPECT_TRUE(alice.disconnected.empty());
}

TEST_F(SessionTest, ANewMainSceneThawsSettingsAndEndsOnlyAWatch) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  Game& carol = game("carol");
  const std::int64_t lobby = open_lobby(alice);
  enter(bob, lobby);
  enter(carol, lobby);

  // A fighter's status and match survive the spectate reset, so the match's own quit on the new scene
  // still tells the opponent.
  bob.lobby->OPPONENT_ID = alice.id;
  bob.lobby->SETTINGS_LOCKED = true;
  bob.lobby->set_status("fighting");
  mesh_.sent.clear();
  // A fighter who watches nobody must come through this call unchanged and without sending
  // anything.
  bob.lobby->leave_spectate();
  EXPECT_EQ(bob.lobby->get_status(), "fighting");
  EXPECT_EQ(bob.lobby->OPPONENT_ID, alice.id);
  EXPECT_TRUE(mesh_.sent.empty());
  bob.lobby->_on_main_scene_started();
  EXPECT_FALSE(bob.lobby->SETTINGS_LOCKED);
  const auto quit = mesh_.sent_with("match_quit", bob.id);
  ASSERT_EQ(quit.size(), 1u);
  EXPECT_EQ(quit[0].to, alice.id);
  EXPECT_EQ(bob.lobby->get_status(), "idle");
  EXPECT_EQ(bob.lobby->OPPONENT_ID, 0);

  // A watcher stops watching and tells the fighter.
  carol.lobby->SPECTATING = true;
  carol.lobby->SPECTATING_ID = bob.id;
  carol.lobby->set_status("spectating");
  carol.lobby->_on_main_scene_started();
  EXPECT_FALSE(carol.lobby->SPECTATING);
  EXPECT_EQ(carol.lobby->get_status(), "idle");
  const auto ended = mesh_.sent_with("spectate_ended", carol.id);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].to, bob.id);
}

TEST_F(SessionTest, TheCommandLineJoinsTheLobbyItNames) {
  // The expected 0 means that no lobby was named. The option counts only as the first argument, so
  // it is ignored behind "--user-dir", while extra arguments after the id do no harm. The 18-digit
  // id checks that the number is not cut to 32 bits.
  const std::vector<std::pair<std::vector<std::string>, std::int64_t>> cases = {
      {{"+connect_lobby"}, 0},
      {{"+connect_lobby", "0"}, 0},
      {{"+connect_lobby", "-3"}, 0},
      {{"+connect_lobby", "12ab"}, 0},
      {{"+connect_lobby", ""}, 0},
      {{"--user-dir", "+connect_lobby", "5"}, 0},
      {{"+connect_lobby", "109775240000000001"}, 109775240000000001},
      {{"+connect_lobby", "42", "extra"}, 42},
  };
  for (const auto& [args, lobby] : cases)
    EXPECT_EQ(SteamLobby::lobby_from_command_line(args), lobby) << args.size();

  Game& alice = game("alice");
  const std::int64_t lobby = open_lobby(alice);
  // Nothing here calls join for bob; his arguments alone must bring him into the lobby.
  Game& bob = game("bob", {"+connect_lobby", std::to_string(lobby)});
  settle();
  EXPECT_EQ(bob.lobby->LOBBY_ID, lobby);
  EXPECT_EQ(bob.joined, 1);
}

TEST(LobbyCode, SixCharactersFromTheAlphabetWithZeroTwiceAsLikely) {
  std::map<char, int> counts;
  // 20000 codes give 120000 characters. With zero counted twice the 16 characters make 17 equal
  // shares, so about 7059 are expected of each other character and 14118 zeros. Chance moves these
  // counts by only a percent or so, which leaves the bounds of 1.7 and 2.3 ample room.
  for (int i = 0; i < 20000; ++i) {
    const std::string code = SteamLobby::generate_lobby_code();
    ASSERT_EQ(code.size(), 6u);
    for (char c : code) {
      ASSERT_NE(LOBBY_CODE_ALPHABET.find(c), std::string_view::npos) << code;
      ++counts[c];
    }
  }
  EXPECT_EQ(counts.size(), 16u);
  // Held as a double so that the ratios below keep their fraction; in whole numbers 14118 / 7100
  // would come out as 1.
  const double zero = counts['0'];
  for (const auto& [c, n] : counts) {
    if (c == '0') continue;
    EXPECT_GT(zero / n, 1.7) << c;
    EXPECT_LT(zero / n, 2.3) << c;
  }
  EXPECT_EQ(SteamLobby::generate_lobby_code(3).size(), 3u);
}

}  // namespace
}  // namespace store::testing
