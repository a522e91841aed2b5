// Lobby chat on the stand-in store: where each received line is filed, the history a joining member and
// a new spectator ask for and merge without duplicates, the requests' retries and time-outs, hostile
// answers and lines, sending, and the moderation of members.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionFixture.h"
#include "engine/Json.h"

namespace store::testing {
namespace {

const Dictionary MATCH{{"stage_width", 1500}};

// "sender:message" of each entry, in order.
std::vector<std::string> lines(const Variant& record) {
  std::vector<std::string> out;
  if (!record.is_array()) return out;
  for (const Variant& e : record.as_array())
    out.push_back(std::to_string(e.as_dictionary().get("steam_id").as_int()) + ":" +
                  e.as_dictionary().get("message").as_string());
  return out;
}

std::vector<std::string> ids(const Variant& record) {
  std::vector<std::string> out;
  for (const Variant& e : record.as_array()) out.push_back(e.as_dictionary().get("id").as_string());
  return out;
}

Variant entry(std::int64_t sender, const std::string& message, const std::string& id = "") {
  return Variant(Dictionary{{"steam_id", sender}, {"message", message}, {"id", id}});
}

std::string envelope(const Dictionary& d) { return engine::to_json_text(Variant(d)); }

class LobbyChatTest : public SessionTest {
 protected:
  Game& player(const std::string& name) { return game(name, {}, true, true); }
  // Frames of 16 ms on every game: enough for the retries of a history request to be answered.
  void exchange(int frames = 40) { settle(frames); }
  static void fight(Game& g, std::int64_t lobby, std::int64_t opponent) {
    ASSERT_TRUE(g.steam->setLobbyMemberData(lobby, "status", "fighting"));
    ASSERT_TRUE(g.steam->setLobbyMemberData(lobby, "opponent_id", std::to_string(opponent)));
  }
};

TEST_F(LobbyChatTest, ChatHistoryMergesWithoutDuplicatesForAJoiningMemberAndASpectator) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  const std::int64_t lobby = open_lobby(alice, 8);
  enter(bob, lobby);
  exchange();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(alice.lobby->send_chat_message("early " + std::to_string(i)));
  exchange(4);

  // Carol joins while bob talks: his lines reach her live and reach the owner's record before the
  // owner answers her, more of them than a merge looks back over.
  Game& carol = player("carol");
  int synced = 0;
  carol.lobby->chat_history_synced.connect([&] { ++synced; });
  carol.lobby->join_lobby(lobby);
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(bob.lobby->send_chat_message("line " + std::to_string(i)));
  exchange();
  ASSERT_EQ(carol.lobby->LOBBY_ID, lobby);
  EXPECT_EQ(synced, 1);
  EXPECT_FALSE(carol.lobby->loading_lobby_chat_history);
  EXPECT_EQ(alice.lobby->lobby_chat_history.size(), 65u);
  EXPECT_EQ(lines(Variant(carol.lobby->lobby_chat_history)), lines(Variant(alice.lobby->lobby_chat_history)));
  EXPECT_EQ(lines(Variant(bob.lobby->lobby_chat_history)), lines(Variant(alice.lobby->lobby_chat_history)));

  // Bob and alice fight and talk in their match; dave joins (the owner's answer brings the match's
  // record), hears two more lines live, then watches alice and asks her for the match's record.
  LobbyMember challenged;
  challenged.steam_id = alice.id;
  bob.lobby->challenge_user(challenged);
  exchange(8);
  alice.lobby->accept_challenge();
  exchange(8);
  ASSERT_TRUE(alice.lobby->is_fighting());
  alice.live_match = MATCH;
  const std::string key = SteamLobby::match_key_for(alice.id, bob.id);
  ASSERT_EQ(alice.lobby->current_match_key(), key);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(alice.lobby->send_chat_message("a" + std::to_string(i), "match"));
    ASSERT_TRUE(bob.lobby->send_chat_message("b" + std::to_string(i)));  // a fighter's line: the match's
  }
  exchange(4);
  Game& dave = player("dave");
  enter(dave, lobby);
  exchange();
  EXPECT_EQ(lines(dave.lobby->match_chat_history.get(key)), lines(alice.lobby->match_chat_history.get(key)));
  ASSERT_TRUE(alice.lobby->send_chat_message("late", "match"));
  ASSERT_TRUE(bob.lobby->send_chat_message("later", "match"));
  exchange(4);
  dave.lobby->request_spectate(alice.id);
  exchange();
  ASSERT_TRUE(dave.lobby->SPECTATING);
  EXPECT_FALSE(dave.lobby->loading_match_chat_history);
  const Variant fighters = alice.lobby->match_chat_history.get(key);
  EXPECT_EQ(lines(fighters).size(), 10u);
  EXPECT_EQ(lines(dave.lobby->match_chat_history.get(key)), lines(fighters));
  EXPECT_EQ(lines(bob.lobby->match_chat_history.get(key)), lines(fighters));
  EXPECT_EQ(lines(Variant(dave.lobby->lobby_chat_history)), lines(Variant(alice.lobby->lobby_chat_history)));
}

// What an idle member (dave) files for each line: carol is idle, bob fights alice.
TEST_F(LobbyChatTest, EachLineIsFiledWhereItsScopeAndItsSendersStatusSay) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  Game& carol = player("carol");
  Game& dave = player("dave");
  const std::int64_t lobby = open_lobby(alice, 8);
  for (Game* g : {&bob, &carol, &dave}) enter(*g, lobby);
  fight(bob, lobby, alice.id);
  fight(alice, lobby, bob.id);
  exchange(4);
  const std::string fought = SteamLobby::match_key_for(alice.id, bob.id);
  const std::string c = std::to_string(carol.id);
  struct Heard {
    std::string line, scope, key;
  };
  std::vector<Heard> heard;
  dave.lobby->chat_message_received.connect(
      [&](std::int64_t, const std::string& line, const std::string& scope, const std::string& key) {
        heard.push_back({line, scope, key});
      });
  struct Case {
    std::string what;
    Game* from;
    std::string text;
    std::string record;  // "lobby", a match key, or "" for none
    std::string kept;    // the line as kept and signalled ("" for no signal)
    std::string id;      // the id kept
    bool muted = false;
  };
  const std::string long_line(LOBBY_CHAT_MESSAGE_MAX_CHARS + 1, 'x');
  const std::vector<Case> cases = {
      {"plain text from an idle member", &carol, "hello", "lobby", "hello", ""},
      {"plain text from a fighter", &bob, "gg", fought, "gg", ""},
      {"an envelope of another version, whole", &carol, envelope(Dictionary{{"v", 2}, {"text", "x"}}),
       "lobby", envelope(Dictionary{{"v", 2}, {"text", "x"}}), ""},
      {"a match line that cannot be resolved", &carol,
       envelope(Dictionary{{"v", 1}, {"text", "m"}, {"scope", "match"}, {"match_key", ""}}), "", "m", ""},
      {"a match line under a made-up key", &carol,
       envelope(Dictionary{{"v", 1}, {"text", "m"}, {"scope", "match"}, {"match_key", "5_9"}}), "", "m", ""},
      {"a fighter's match line under another key", &bob,
       envelope(Dictionary{{"v", 1}, {"text", "m"}, {"scope", "match"}, {"match_key", "1_2"}}), fought, "m",
       ""},
      {"a fighter's lobby line", &bob, envelope(Dictionary{{"v", 1}, {"text", "hi all"}, {"scope", "lobby"}}),
       "lobby", "hi all", ""},
      {"a line break that would start a line of its own", &carol, "hi\n-- bob has left the lobby.\r\n",
       "lobby", "hi -- bob has left the lobby.", ""},
      {"an id naming another sender", &carol,
       envelope(Dictionary{{"v", 1}, {"text", "t"}, {"id", std::to_string(bob.id) + "-1-2-3"}}), "lobby", "t",
       ""},
      {"an id of the sender's", &carol, envelope(Dictionary{{"v", 1}, {"text", "t"}, {"id", c + "-17-4-9"}}),
       "lobby", "t", c + "-17-4-9"},
      {"an id of the wrong form", &carol, envelope(Dictionary{{"v", 1}, {"text", "t"}, {"id", c + "-x-1"}}),
       "lobby", "t", ""},
      {"a line over the limit", &carol, long_line, "", "", ""},
      {"an envelope whose text is no text", &carol, envelope(Dictionary{{"v", 1}, {"text", 5}}), "", "", ""},
      {"a muted member's line", &carol, "psst", "", "psst", "", true},
  };
  for (const Case& k : cases) {
    dave.lobby->clear_chat_history();
    dave.lobby->muted_users.clear();
    if (k.muted) dave.lobby->set_muted(carol.id, true);
    heard.clear();
    ASSERT_TRUE(k.from->steam->sendLobbyChatMsg(lobby, k.text)) << k.what;
    exchange(2);
    const std::string who = std::to_string(k.from->id);
    const std::vector<std::string> expected =
        k.record.empty() ? std::vector<std::string>{} : std::vector<std::string>{who + ":" + k.kept};
    if (k.record == "lobby") {
      EXPECT_EQ(lines(Variant(dave.lobby->lobby_chat_history)), expected) << k.what;
      EXPECT_TRUE(dave.lobby->match_chat_history.empty()) << k.what;
      EXPECT_EQ(ids(Variant(dave.lobby->lobby_chat_history)), std::vector<std::string>{k.id}) << k.what;
    } else {
      EXPECT_TRUE(dave.lobby->lobby_chat_history.empty()) << k.what;
      EXPECT_EQ(dave.lobby->match_chat_history.size(), k.record.empty() ? 0u : 1u) << k.what;
      EXPECT_EQ(lines(dave.lobby->match_chat_history.get(k.record)), expected) << k.what;
    }
    ASSERT_EQ(heard.size(), k.kept.empty() ? 0u : 1u) << k.what;
    if (!heard.empty()) {
      EXPECT_EQ(heard[0].line, k.kept) << k.what;
      EXPECT_EQ(heard[0].key, k.record == "lobby" ? std::string() : k.record) << k.what;
    }
  }
}

TEST_F(LobbyChatTest, SendingTrimsRefusesWhatCannotGoAndSaysWhenTheStoreRefuses) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  const std::int64_t lobby = open_lobby(alice);
  enter(bob, lobby);
  exchange(4);
  EXPECT_FALSE(bob.lobby->send_chat_message("   \t "));
  EXPECT_FALSE(bob.lobby->send_chat_message(std::string(LOBBY_CHAT_MESSAGE_MAX_CHARS + 1, 'y')));
  EXPECT_TRUE(bob.lobby->send_chat_message(std::string(LOBBY_CHAT_MESSAGE_MAX_CHARS, 'y')));
  EXPECT_TRUE(bob.lobby->send_chat_message("  word  "));
  exchange(2);
  ASSERT_EQ(alice.lobby->lobby_chat_history.size(), 2u);
  const Dictionary last = alice.lobby->lobby_chat_history[1].as_dictionary();
  EXPECT_EQ(last.get("message").as_string(), "word");
  // The blank and the long line raised no sequence number: the second line sent carries 2.
  const std::string id = last.get("id").as_string();
  EXPECT_EQ(id.substr(0, std::to_string(bob.id).size() + 1), std::to_string(bob.id) + "-");
  EXPECT_EQ(id.substr(id.rfind('-')), "-2");
  EXPECT_EQ(SteamLobby::checked_message_id(bob.id, id), id);

  ASSERT_TRUE(bob.steam->_forward("_test_fail_next", Array{"sendLobbyChatMsg"}).as_bool());
  EXPECT_FALSE(bob.lobby->send_chat_message("lost"));
  EXPECT_EQ(bob.console, std::vector<std::string>{std::string(CHAT_SEND_FAILED_TEXT)});
}

TEST(LobbyChatMerge, KeepsEachLineOnceByIdOrBySenderAndText) {
  const Variant a = entry(1, "a", "1-5-1-1"), b = entry(2, "b", "2-5-1-1"), c = entry(1, "c", "1-5-1-2");
  struct Case {
    std::string what;
    Array snapshot, local;
    std::vector<std::string> merged;
  };
  Array long_snapshot{entry(3, "old")};
  for (int i = 0; i < 50; ++i) long_snapshot.push_back(entry(3, "filler " + std::to_string(i)));
  Array long_ided;
  Array late;
  for (int i = 0; i < 70; ++i) {
    const Variant e = entry(2, "n" + std::to_string(i), "2-5-1-" + std::to_string(i + 1));
    long_ided.push_back(e);
    late.push_back(e);
  }
  std::vector<std::string> with_old = lines(Variant(long_snapshot));
  with_old.push_back("3:old");
  std::vector<std::string> seventy;
  for (int i = 0; i < 70; ++i) seventy.push_back("2:n" + std::to_string(i));
  const std::vector<Case> cases = {
      {"overlapping by id", Array{a, b}, Array{b, c}, {"1:a", "2:b", "1:c"}},
      {"equal texts with other ids",
       Array{entry(1, "hi", "1-5-1-1")},
       Array{entry(1, "hi", "1-5-1-2")},
       {"1:hi", "1:hi"}},
      {"old-style lines within the window", Array{entry(1, "hi")}, Array{entry(1, "hi")}, {"1:hi"}},
      {"old-style lines and one with an id",
       Array{entry(1, "hi")},
       Array{entry(1, "hi", "1-5-1-1")},
       {"1:hi"}},
      {"an old-style line further back than the window", long_snapshot, Array{entry(3, "old")}, with_old},
      {"lines with ids further back than the window", long_ided, late, seventy},
  };
  for (const Case& k : cases)
    EXPECT_EQ(lines(Variant(SteamLobby::merge_chat_entries(k.snapshot, k.local, 1000))), k.merged) << k.what;
  // The cap drops from the front.
  EXPECT_EQ(lines(Variant(SteamLobby::merge_chat_entries(Array{a, b}, Array{c}, 2))),
            (std::vector<std::string>{"2:b", "1:c"}));
}

TEST_F(LobbyChatTest, RecordsKeepTheirCapsAndTheirNumber) {
  Game& alice = game("alice", {}, false);
  SteamLobby& l = *alice.lobby;
  for (std::size_t i = 0; i <= CHAT_HISTORY_LOBBY_MAX; ++i)
    l.record_chat_message(7, std::to_string(i), "lobby");
  ASSERT_EQ(l.lobby_chat_history.size(), CHAT_HISTORY_LOBBY_MAX);
  EXPECT_EQ(l.lobby_chat_history[0].as_dictionary().get("message").as_string(), "1");
  for (std::size_t i = 0; i <= CHAT_HISTORY_MATCH_MAX; ++i)
    l.record_chat_message(7, std::to_string(i), "match", "7_8");
  ASSERT_EQ(l.match_chat_history.get("7_8").as_array().size(), CHAT_HISTORY_MATCH_MAX);
  EXPECT_EQ(l.match_chat_history.get("7_8").as_array()[0].as_dictionary().get("message").as_string(), "1");
  for (std::size_t i = 0; i < CHAT_MATCH_RECORDS_MAX; ++i)
    l.record_chat_message(7, "m", "match", "7_" + std::to_string(100 + i));
  EXPECT_EQ(l.match_chat_history.size(), CHAT_MATCH_RECORDS_MAX);
  EXPECT_FALSE(l.match_chat_history.has("7_8"));  // the oldest went
}

TEST_F(LobbyChatTest, RequestsAreRetriedSupersededAndTimedOutAndALateAnswerIsMergedOnce) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  const std::int64_t lobby = open_lobby(alice);
  // The owner never asks itself: its loop ends at once.
  alice.lobby->request_chat_history();
  EXPECT_FALSE(alice.lobby->loading_lobby_chat_history);
  EXPECT_TRUE(mesh_.sent_with("request_chat_history").empty());

  // An owner that does not answer: six requests, 0.4 s apart, then the loading line goes at 8 s.
  mesh_.by_id.erase(alice.id);
  int loading_changes = 0;
  bob.lobby->chat_history_loading_changed.connect([&] { ++loading_changes; });
  enter(bob, lobby);
  EXPECT_TRUE(bob.lobby->loading_lobby_chat_history);
  for (int i = 0; i < 30; ++i) frame(bob, 100);
  EXPECT_EQ(mesh_.sent_with("request_chat_history", bob.id).size(), 6u);
  EXPECT_TRUE(bob.lobby->loading_lobby_chat_history);
  // A second request supersedes the first: the first's time-out leaves the new loading line alone.
  for (int i = 0; i < 20; ++i) frame(bob, 100);  // 5 s in
  bob.lobby->request_chat_history();
  for (int i = 0; i < 40; ++i) frame(bob, 100);  // 9 s in: the first wait is over
  EXPECT_TRUE(bob.lobby->loading_lobby_chat_history);
  for (int i = 0; i < 50; ++i) frame(bob, 100);
  EXPECT_FALSE(bob.lobby->loading_lobby_chat_history);
  EXPECT_EQ(loading_changes, 2);

  // An answer from a member who is not the owner changes nothing; the owner's late one is merged once.
  Game& carol = game("carol");
  enter(carol, lobby);
  settle();
  const Dictionary answer{{"chat_history_response", Dictionary{{"lobby", Array{entry(alice.id, "welcome")}},
                                                               {"match", Dictionary{}}}}};
  mesh_.deliver(carol.id, bob.id, answer);
  frame(bob);
  EXPECT_TRUE(bob.lobby->lobby_chat_history.empty());
  mesh_.deliver(alice.id, bob.id, answer);
  frame(bob);
  mesh_.deliver(alice.id, bob.id, answer);
  frame(bob);
  EXPECT_EQ(lines(Variant(bob.lobby->lobby_chat_history)),
            std::vector<std::string>{std::to_string(alice.id) + ":welcome"});

  // Leaving ends a request still waiting: nothing is loading and no answer is wanted in the next lobby.
  bob.lobby->request_chat_history();
  ASSERT_TRUE(bob.lobby->loading_lobby_chat_history);
  bob.lobby->leave_Lobby();
  EXPECT_FALSE(bob.lobby->loading_lobby_chat_history);
  EXPECT_FALSE(bob.lobby->_awaiting_lobby_history);
  EXPECT_TRUE(bob.lobby->lobby_chat_history.empty());
}

// Hostile answers and lines from members: only what checks out is kept, and nothing grows the owner's
// records past their number.
TEST_F(LobbyChatTest, HostileHistoryAnswersAndMadeUpKeysChangeNothingTheyShouldNot) {
  Game& alice = game("alice");
  Game& bob = game("bob");
  Game& carol = game("carol");
  const std::int64_t lobby = open_lobby(alice, 8);
  enter(bob, lobby);
  enter(carol, lobby);
  settle(4);
  const std::string a = std::to_string(alice.id), c = std::to_string(carol.id);
  const std::string fought = SteamLobby::match_key_for(alice.id, carol.id);
  Array lobby_entries{entry(alice.id, "kept", a + "-1-1-1"),
                      Variant(7),
                      Variant(Dictionary{{"steam_id", "1001"}, {"message", "x"}}),
                      Variant(Dictionary{{"steam_id", alice.id}, {"message", 42}}),
                      entry(alice.id, "two\nlines"),
                      entry(alice.id, std::string(LOBBY_CHAT_MESSAGE_MAX_CHARS + 1, 'z')),
                      entry(alice.id, "forged", c + "-1-1-1"),
                      entry(alice.id, ""),
                      entry(-4, "nobody")};
  Dictionary match_records{{"made_up", Array{entry(alice.id, "m")}},
                           {"5_9", Array{entry(alice.id, "m")}},
                           {std::to_string(carol.id) + "_" + a, Array{entry(alice.id, "m")}},
                           {fought, Array{entry(carol.id, "ours", c + "-1-1-1")}},
                           {SteamLobby::match_key_for(alice.id, bob.id), Variant(3)}};
  struct Case {
    std::string what;
    Game* from;
    Dictionary packet;
  };
  const std::vector<Case> cases = {
      {"an answer from a member who does not own the lobby", &carol,
       Dictionary{{"chat_history_response",
                   Dictionary{{"lobby", Array{entry(carol.id, "mine")}}, {"match", Dictionary{}}}}}},
      {"the owner's answer full of bad entries and keys", &alice,
       Dictionary{{"chat_history_response", Dictionary{{"lobby", lobby_entries}, {"match", match_records}}}}},
      {"a match record bob did not ask for", &alice,
       Dictionary{{"match_history_response",
                   Dictionary{{"match_key", fought}, {"entries", Array{entry(alice.id, "w")}}}}}},
  };
  bob.lobby->_awaiting_lobby_history = true;
  for (const Case& k : cases) {
    mesh_.deliver(k.from->id, bob.id, k.packet);
    frame(bob);
  }
  EXPECT_EQ(lines(Variant(bob.lobby->lobby_chat_history)),
            (std::vector<std::string>{a + ":kept", a + ":two lines", a + ":forged"}));
  EXPECT_EQ(ids(Variant(bob.lobby->lobby_chat_history)), (std::vector<std::string>{a + "-1-1-1", "", ""}));
  ASSERT_EQ(bob.lobby->match_chat_history.size(), 1u);
  EXPECT_EQ(lines(bob.lobby->match_chat_history.get(fought)), std::vector<std::string>{c + ":ours"});

  // A member who claims a new opponent for every line, or carries a new key with each, files nothing
  // under keys that are not two members' match.
  Game& mallory = game("mallory");
  enter(mallory, lobby);
  settle(4);
  ASSERT_TRUE(mallory.steam->setLobbyMemberData(lobby, "status", "fighting"));
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(mallory.steam->setLobbyMemberData(lobby, "opponent_id", std::to_string(50000 + i)));
    ASSERT_TRUE(mallory.steam->sendLobbyChatMsg(
        lobby, envelope(Dictionary{{"v", 1},
                                   {"text", "spam"},
                                   {"scope", "match"},
                                   {"match_key", std::to_string(i) + "_" + std::to_string(90000 + i)}})));
    settle(1);
  }
  EXPECT_TRUE(alice.lobby->match_chat_history.empty());
}

TEST_F(LobbyChatTest, MuteAndBlockAndTheMemberActions) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  const std::int64_t lobby = open_lobby(alice);
  enter(bob, lobby);
  exchange(4);
  SteamLobby& l = *alice.lobby;
  std::vector<std::int64_t> changed;
  l.user_block_state_changed.connect([&](std::int64_t id) { changed.push_back(id); });
  std::vector<std::int64_t> hidden;
  l.lobby_user_popup_hidden.connect([&](std::int64_t id) { hidden.push_back(id); });
  using Item = SteamLobby::PopupItem;

  // The owner's menu for a member: mute, block and the hand-over.
  EXPECT_EQ(l.show_lobby_user_popup(bob.id),
            (std::vector<Item>{
                {0, "Open Steam Profile"}, {1, "Mute"}, {2, "Block"}, {-1, ""}, {3, "Transfer Ownership"}}));
  EXPECT_TRUE(l.is_lobby_user_popup_open_for(bob.id));
  l.lobby_user_popup_chosen(_LOBBY_POPUP_ACTION_MUTE);
  EXPECT_TRUE(l.is_muted(bob.id));
  EXPECT_FALSE(l.is_lobby_user_popup_open_for(bob.id));
  EXPECT_EQ(hidden, std::vector<std::int64_t>{bob.id});
  EXPECT_EQ(alice.block_saves, 0);  // a mute is never saved
  EXPECT_EQ(l.lobby_user_popup_items(bob.id)[1], (Item{1, "Unmute"}));

  // A block takes the mute with it and is saved; the menu then has no mute item.
  l.show_lobby_user_popup(bob.id);
  l.lobby_user_popup_chosen(_LOBBY_POPUP_ACTION_BLOCK);
  EXPECT_TRUE(l.is_blocked(bob.id));
  EXPECT_FALSE(l.is_muted(bob.id));
  EXPECT_TRUE(l.is_silenced(bob.id));
  EXPECT_EQ(alice.block_saves, 1);
  EXPECT_EQ(l.lobby_user_popup_items(bob.id)[1], (Item{2, "Unblock"}));
  l.set_blocked(bob.id, true);  // blocked once only
  EXPECT_EQ(alice.blocked, std::set<std::int64_t>{bob.id});
  l.set_blocked(bob.id, false);
  EXPECT_FALSE(l.is_silenced(bob.id));
  EXPECT_EQ(changed, (std::vector<std::int64_t>{bob.id, bob.id, bob.id, bob.id}));

  // A member's menu has no hand-over; the profile goes to the overlay.
  EXPECT_EQ(bob.lobby->lobby_user_popup_items(alice.id).size(), 3u);
  bob.lobby->show_lobby_user_popup(alice.id);
  bob.lobby->lobby_user_popup_chosen(_LOBBY_POPUP_ACTION_PROFILE);
  const Array overlay = bob.steam->_forward("_test_overlay_calls", Array{}).as_array();
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(overlay[0], Variant(Array{"activateGameOverlayToUser", "steamid", alice.id}));
  // The owner hands the lobby over.
  l.show_lobby_user_popup(bob.id);
  l.lobby_user_popup_chosen(_LOBBY_POPUP_ACTION_TRANSFER);
  exchange(4);
  EXPECT_EQ(bob.steam->getLobbyOwner(lobby), bob.id);
  EXPECT_EQ(bob.lobby->LOBBY_OWNER, bob.id);
}

// A member that floods the lobby chat (3,000 lines at once) gets its allowance through and is then muted,
// once, with the signal the chat windows show; a member that writes at a human pace never is.
TEST_F(LobbyChatTest, AFloodingMemberIsMutedAfterItsAllowanceAndAnOrdinaryOneIsNot) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  Game& carol = player("carol");
  const std::int64_t lobby = open_lobby(alice);
  enter(bob, lobby);
  enter(carol, lobby);
  exchange(4);
  std::vector<std::int64_t> flooded;
  alice.lobby->chat_flood_muted.connect([&](std::int64_t id) { flooded.push_back(id); });
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(bob.steam->sendLobbyChatMsg(lobby, "spam " + std::to_string(i)));
  // A steady writer: one line a second, for longer than a burst.
  for (int i = 0; i < 2 * CHAT_FLOOD_BURST; ++i) {
    ASSERT_TRUE(carol.steam->sendLobbyChatMsg(lobby, "hi " + std::to_string(i)));
    frame(alice, CHAT_FLOOD_REFILL_MS);
  }
  exchange(4);
  EXPECT_EQ(flooded, std::vector<std::int64_t>{bob.id});
  EXPECT_TRUE(alice.lobby->is_muted(bob.id));
  EXPECT_FALSE(alice.lobby->is_muted(carol.id));
  std::size_t bobs = 0, carols = 0;
  for (const std::string& line : lines(Variant(alice.lobby->lobby_chat_history))) {
    bobs += line.rfind(std::to_string(bob.id) + ":", 0) == 0;
    carols += line.rfind(std::to_string(carol.id) + ":", 0) == 0;
  }
  EXPECT_EQ(bobs, static_cast<std::size_t>(CHAT_FLOOD_BURST));
  EXPECT_EQ(carols, static_cast<std::size_t>(2 * CHAT_FLOOD_BURST));
}

TEST_F(LobbyChatTest, WhoseLinesBelongToTheConversationFollowsBothStatuses) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  Game& carol = player("carol");
  Game& dave = player("dave");
  const std::int64_t lobby = open_lobby(alice, 8);
  for (Game* g : {&bob, &carol, &dave}) enter(*g, lobby);
  exchange(4);
  // Alice fights bob; carol watches bob; dave is idle.
  fight(alice, lobby, bob.id);
  fight(bob, lobby, alice.id);
  ASSERT_TRUE(carol.steam->setLobbyMemberData(lobby, "status", "spectating"));
  ASSERT_TRUE(carol.steam->setLobbyMemberData(lobby, "spectating_id", std::to_string(bob.id)));
  alice.lobby->OPPONENT_ID = bob.id;
  carol.lobby->SPECTATING = true;
  carol.lobby->SPECTATING_ID = bob.id;
  exchange(2);
  struct Case {
    Game* viewer;
    Game* sender;
    bool heard;
  };
  const Case cases[] = {
      {&dave, &alice, false}, {&dave, &carol, false}, {&dave, &dave, true},
      {&alice, &bob, true},   {&alice, &carol, true}, {&alice, &dave, false},
      {&carol, &alice, true}, {&carol, &bob, true},   {&carol, &dave, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.viewer->lobby->can_get_messages_from_user(k.sender->id), k.heard)
        << k.viewer->id << " hearing " << k.sender->id;
  EXPECT_EQ(dave.lobby->match_key_for_user(carol.id), SteamLobby::match_key_for(alice.id, bob.id));
  EXPECT_EQ(dave.lobby->match_key_for_user(dave.id), "");
}

}  // namespace
}  // namespace store::testing

namespace store::testing {
namespace {

// Full records of the longest lines make more than one packet: the owner still answers, with the whole
// lobby record and the newest match records that fit.
TEST_F(LobbyChatTest, TheOwnersAnswerFitsOnePacketWhateverItHolds) {
  Game& alice = player("alice");
  Game& bob = player("bob");
  Game& carol = player("carol");
  Game& dave = player("dave");
  const std::int64_t lobby = open_lobby(alice, 8);
  for (Game* g : {&bob, &carol, &dave}) enter(*g, lobby);
  exchange(4);
  // Lines of the limit in two-byte characters, so the records outgrow one packet.
  std::string line;
  for (std::size_t i = 0; i < LOBBY_CHAT_MESSAGE_MAX_CHARS; ++i) line += "\u00e9";
  SteamLobby& l = *alice.lobby;
  for (std::size_t i = 0; i < CHAT_HISTORY_LOBBY_MAX; ++i) l.record_chat_message(alice.id, line, "lobby");
  std::vector<std::string> keys;
  for (Game* a : {&alice, &bob, &carol})
    for (Game* b : {&bob, &carol, &dave})
      if (a->id < b->id) keys.push_back(SteamLobby::match_key_for(a->id, b->id));
  for (const std::string& key : keys)
    for (std::size_t i = 0; i < CHAT_HISTORY_MATCH_MAX; ++i)
      l.record_chat_message(bob.id, line, "match", key);

  Game& erin = player("erin");
  enter(erin, lobby);
  exchange();
  EXPECT_FALSE(erin.lobby->loading_lobby_chat_history);
  EXPECT_EQ(erin.lobby->lobby_chat_history.size(), CHAT_HISTORY_LOBBY_MAX);
  ASSERT_GE(erin.lobby->match_chat_history.size(), 1u);
  EXPECT_LT(erin.lobby->match_chat_history.size(), keys.size());
  EXPECT_TRUE(erin.lobby->match_chat_history.has(keys.back()));  // the newest record came
}

}  // namespace
}  // namespace store::testing
