// The messages that take two players from the lobby into a match and out again, between two real
// sessions over the in-memory link.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/MatchSessionFixture.h"
#include "net/ProfanityFilter.h"

namespace net::test {
namespace {

using engine::Dictionary;
using engine::Variant;

// Follows one start from both ends: the guest's attempt, the host's, the colours exchanged with
// it, and a colour withdrawn afterwards.
TEST_F(Session, OnlyTheHostOpensTheCharacterSelectAndBothSendTheirColours) {
  connect_and_assign();
  int starts[2] = {0, 0};
  host.network.start_game.connect([&] { ++starts[0]; });
  guest.network.start_game.connect([&] { ++starts[1]; });
  host.network.name_color = "00ff88";
  guest.network.name_color = "";
  const std::int64_t h = host.network.player_id, g = guest.network.player_id;

  // Set by hand so that the check below can see begin_game clear it. On the guest that is the
  // visible effect of the call, as no start follows.
  guest.network.rematch_menu = true;
  guest.network.begin_game();
  pump();
  // Neither count can go below zero, so a sum of 0 means that neither machine started.
  EXPECT_EQ(starts[0] + starts[1], 0) << "the guest starts nothing";
  EXPECT_FALSE(guest.network.rematch_menu);

  host.network.begin_game();
  pump();
  EXPECT_EQ(starts[0], 1);
  EXPECT_EQ(starts[1], 1);
  EXPECT_TRUE(guest.network.pending_start);
  // This reads the stored entry, and the next line the lookup that falls back to a default.
  // Checking both shows that the colour really arrived and was not supplied by the fallback.
  EXPECT_EQ(guest.network.player_name_colors[h], "00ff88");
  EXPECT_EQ(guest.network.player_name_color(h), "00ff88");
  // No colour chosen: each side falls back to its default.
  EXPECT_EQ(host.network.player_name_color(g), g == 2 ? "ff333d" : "1d8df5");

  // An empty colour clears what the side sent.
  host.network.name_color = "";
  // The first exchange came along with the start. A colour changed later goes out through this
  // call.
  host.network.send_name_color();
  pump();
  // The host's side is back at the default of its number, not at the earlier 00ff88. Which default
  // that is depends on the side, so the expectation is worked out from h.
  EXPECT_EQ(guest.network.player_name_color(h), h == 2 ? "ff333d" : "1d8df5");
}

TEST_F(Session, ACharacterChoiceReachesBothMachines) {
  connect_and_assign();
  std::vector<std::string> seen[2];
  // One handler is connected to both machines. It captures i by value, because the loop variable
  // is gone by the time the signal fires, and seen by reference, so that the entries outlive the
  // handler.
  for (int i : {0, 1})
    (i == 0 ? host : guest)
        .network.character_selected.connect(
            [&seen, i](std::int64_t side, const Variant& character, const Variant& style) {
              // Folds one signal into a line such as "2 Ninja Red". A choice sent without a style
              // arrives as nil and is written as "-", since a nil value has no style_name to read.
              seen[i].push_back(std::to_string(side) + " " +
                                character.as_dictionary().get("name").as_string() + " " +
                                (style.is_nil() ? "-" : style.as_dictionary().get("style_name").as_string()));
            });
  const std::int64_t g = guest.network.player_id;
  // Goes through the guest's own session, which announces the choice locally as well as sending
  // it. The next call only puts a message on the wire, so the guest's list ends with one entry and
  // the host's with two.
  guest.network.select_character(Dictionary{{"name", "Ninja"}}, Dictionary{{"style_name", "Red"}});
  guest_sends("sync_character_selection", {g, Dictionary{{"name", "Mutant"}}});
  const std::vector<std::string> expected{std::to_string(g) + " Ninja Red", std::to_string(g) + " Mutant -"};
  EXPECT_EQ(seen[0], expected);
  EXPECT_EQ(seen[1], std::vector<std::string>{expected[0]});
}

// The wait begins when both sides have chosen, not when the character select opens, and it ends
// either with the host's match or with a message at the exact millisecond of the limit.
TEST(SessionMatchData, TheGuestWaitsForTheHostsMatchOnlySoLong) {
  for (const bool host_sends : {true, false}) {
    MachinePair pair;
    Network& guest = pair.guest.network;
    int matches = 0;
    guest.match_locked_in.connect([&](const Dictionary&) { ++matches; });
    guest.character_select_open = true;
    pair.host.network.select_character(Dictionary{{"name", "Ninja"}});
    pair.pump();
    // A full timeout passes while only the host has chosen. Were the clock already running, the
    // message would appear here.
    guest.update(MATCH_DATA_TIMEOUT_MS);
    EXPECT_TRUE(pair.guest.errors.empty()) << "one side has chosen";
    guest.select_character(Dictionary{{"name", "Mutant"}});
    pair.pump();
    // The match carries the guest's own pick on the guest's side; a match without it would be
    // refused and could not end the wait in the regular way.
    if (host_sends)
      pair.host.network.rpc_("send_match_data",
                             {Dictionary{{"seed", 3},
                                         {"selected_characters",
                                          Dictionary{{guest.player_id, Dictionary{{"name", "Mutant"}}}}}}});
    pair.pump();
    // Stops one millisecond short of the limit, where both runs must still be quiet. The single
    // millisecond after it is what sets off the message in the run without a match.
    guest.update(MATCH_DATA_TIMEOUT_MS - 1);
    EXPECT_TRUE(pair.guest.errors.empty()) << host_sends;
    guest.update(1);
    EXPECT_EQ(matches, host_sends ? 1 : 0);
    EXPECT_EQ(pair.guest.errors,
              host_sends ? std::vector<std::string>{}
                         : std::vector<std::string>{"The host did not send the match. Please try again."});
  }
}

// Both sides' picks on their sides, as the host's character select sends them.
Dictionary match_of_picks(std::int64_t side_a, const char* a, std::int64_t side_b, const char* b) {
  // Sides are the keys of selected_characters, so passing the two names in exchanged order gives a
  // match with the same players and swapped fighters.
  return Dictionary{{"seed", 9},
                    {"selected_characters",
                     Dictionary{{side_a, Dictionary{{"name", a}}}, {side_b, Dictionary{{"name", b}}}}}};
}

// Both machines in the character select, each having picked its fighter.
struct PickedPair : MachinePair {
  // The constructor leaves both machines with their picks exchanged but no match sent. Its
  // handlers keep the addresses of host and guest inside this object, so a pair must stay where it
  // was built.
  PickedPair() {
    host.network.begin_game();
    pump();
    // No character select screen runs here, so the flag it would set is set by hand on both
    // machines.
    host.network.character_select_open = guest.network.character_select_open = true;
    host.network.select_character(Dictionary{{"name", "Ninja"}});
    guest.network.select_character(Dictionary{{"name", "Cowboy"}});
    pump();
    for (Machine* m : {&host, &guest}) {
      // Start events and refusals go into the machine's chat list, so one comparison covers which
      // came, in what order and how often. A real chat line would land in the same list, so tests
      // on this pair send none.
      m->network.start_activated.connect([m] { m->chat.push_back("activated"); });
      m->network.start_pressed.connect([m] { m->chat.push_back("pressed"); });
      m->network.match_refused.connect([m](const std::string& why) { m->chat.push_back(why); });
    }
  }
  Dictionary picks() const {
    return match_of_picks(host.network.player_id, "Ninja", guest.network.player_id, "Cowboy");
  }
};

// The guest takes the host's match only when it holds the guest's own pick on the guest's side; any
// other match stops the session with a message instead of starting.
TEST(SessionStart, TheGuestTakesOnlyAMatchThatHoldsItsOwnPick) {
  struct Case {
    const char* what;
    bool own_side_swapped;
    const char* guest_character;
    bool taken;
  };
  const Case cases[] = {
      {"its pick on its side", false, "Cowboy", true},
      {"another character on its side", false, "Wizard", false},
      {"its pick on the other side", true, "Cowboy", false},
  };
  for (const Case& c : cases) {
    PickedPair pair;
    int matches = 0;
    pair.guest.network.match_locked_in.connect([&](const Dictionary&) { ++matches; });
    const std::int64_t g = pair.guest.network.player_id, h = pair.host.network.player_id;
    // The swapped row gives the host Cowboy and the guest Ninja. The guest's pick is then present
    // in the match, but under the wrong side, so a check that merely looked for the name would let
    // it through.
    const Dictionary data = c.own_side_swapped ? match_of_picks(h, c.guest_character, g, "Ninja")
                                               : match_of_picks(h, "Ninja", g, c.guest_character);
    engine::LogCapture log;
    // Sent as a bare call so that the host can offer a match that contradicts the picks it
    // received.
    pair.host.network.rpc_("send_match_data", {data});
    pair.pump();
    EXPECT_EQ(matches, c.taken ? 1 : 0) << c.what;
    EXPECT_EQ(pair.guest.network.multiplayer_active, c.taken) << c.what;
    EXPECT_EQ(pair.guest.chat, c.taken ? std::vector<std::string>{}
                                       : std::vector<std::string>{std::string(PICK_MISMATCH_TEXT)})
        << c.what;
    // A refusal has to show in the log too, and a match that is taken must not leave one.
    EXPECT_EQ(log.contains("Network: refused send_match_data"), !c.taken) << c.what;
  }
}

// After the lock-in the guest reports that it has loaded the match, and only then does the host's press
// start the guest, once.
TEST(SessionStart, TheHostsPressStartsTheGuestOnceItIsReady) {
  // The host presses at three points: before any match, after its own readiness, and after the
  // guest's. Only the last may reach the guest.
  PickedPair pair;
  Network& host = pair.host.network;
  Network& guest = pair.guest.network;
  host.press_start();
  pair.pump();
  EXPECT_TRUE(pair.guest.chat.empty()) << "nothing is locked in";
  const Dictionary data = pair.picks();
  host.rpc_("send_match_data", {data});
  pair.pump();
  // The returned list names the characters this machine lacks, so an empty list means it is ready.
  // The host being ready is not enough for the press that follows.
  EXPECT_TRUE(host.ready_locked_in_match(data).empty());
  host.press_start();
  pair.pump();
  EXPECT_TRUE(pair.guest.chat.empty()) << "the guest is not ready";
  EXPECT_TRUE(guest.ready_locked_in_match(data).empty());
  // Carries the guest's report to the host, where it raises start_activated; the check below waits
  // for exactly that.
  pair.pump();
  EXPECT_EQ(pair.host.chat, std::vector<std::string>{"activated"});
  host.press_start();
  // The second press comes before any pump, so the guest has not yet had a chance to react to the
  // first. It must still hear of one start only.
  host.press_start();
  pair.pump();
  EXPECT_EQ(pair.guest.chat, std::vector<std::string>{"pressed"});
  EXPECT_TRUE(pair.host.errors.empty() && pair.guest.errors.empty());
}

// A machine that lacks the match's characters tells both, in each one's words, and nothing starts.
TEST(SessionStart, AMachineThatLacksTheCharactersStopsTheStartOnBoth) {
  // Runs once with each machine as the lacking one, because the host and the guest learn of it
  // along different paths.
  for (const bool guest_lacks : {true, false}) {
    PickedPair pair;
    Machine& lacking = guest_lacks ? pair.guest : pair.host;
    Machine& other = guest_lacks ? pair.host : pair.guest;
    // Replaces the hook that reports missing characters on one machine only. The other keeps the
    // default check, which finds both fighters installed.
    lacking.network.load_match_characters = [](const Dictionary&) {
      return std::vector<std::string>{"Cowboy"};
    };
    const Dictionary data = pair.picks();
    pair.host.network.rpc_("send_match_data", {data});
    pair.pump();
    // Host and guest must disagree here: when the guest lacks Cowboy the host's list is empty, and
    // the guest's below is not.
    EXPECT_EQ(pair.host.network.ready_locked_in_match(data).empty(), guest_lacks);
    pair.pump();
    EXPECT_EQ(pair.guest.network.ready_locked_in_match(data).empty(), !guest_lacks);
    pair.pump();
    // The press must change nothing. If it did, "pressed" would stand beside the single message
    // expected in each list.
    pair.host.network.press_start();
    pair.pump();
    EXPECT_EQ(lacking.chat, std::vector<std::string>{std::string(SPECTATE_MISSING_MODS_TEXT) + "Cowboy"})
        << guest_lacks;
    EXPECT_EQ(other.chat, std::vector<std::string>{std::string(OPPONENT_MISSING_MODS_TEXT) + "Cowboy"})
        << guest_lacks;
  }
}

// Unset, the mod check counts the installed characters: a name this build lacks is refused.
TEST(SessionStart, WithoutAModLoaderACharacterThatIsNotInstalledIsLacking) {
  PickedPair pair;
  const Dictionary data = match_of_picks(pair.host.network.player_id, "Ninja", pair.guest.network.player_id,
                                         "F-0123abcd__Pirate");
  // The ordinary picks come first as a control: the default check accepts installed names, so the
  // result on the next line is due to the changed one.
  EXPECT_TRUE(pair.host.network.ready_locked_in_match(pair.picks()).empty());
  // The missing character is reported as Pirate, without the part up to the double underscore, as
  // this is the name a player gets to read.
  EXPECT_EQ(pair.host.network.ready_locked_in_match(data), std::vector<std::string>{"Pirate"});
}

TEST(SessionRematch, TheHostRestartsOnceBothAskedForARematch) {
  struct Case {
    const char* what;
    // Order matters here: the host's request may come first or last, and the restart has to follow
    // in both cases.
    std::vector<const char*> askers;
    bool restarts;
  };
  const Case cases[] = {
      {"host after guest", {"guest", "host"}, true},
      {"guest after host", {"host", "guest"}, true},
      {"guest alone", {"guest"}, false},
      {"host alone", {"host"}, false},
  };
  for (const Case& c : cases) {
    // Each case on its own pair of machines.
    auto pair = std::make_unique<MachinePair>();
    Network& h = pair->host.network;
    // Counted on the guest, so a restart shows only if the host's start has also crossed the link.
    int starts = 0;
    pair->guest.network.start_game.connect([&] { ++starts; });
    for (const char* who : c.askers) {
      (std::string(who) == "host" ? pair->host : pair->guest).network.request_rematch();
      // Delivered after each request, so the second asker acts when the first request has already
      // arrived.
      pair->pump();
    }
    EXPECT_EQ(starts, c.restarts ? 1 : 0) << c.what;
    if (c.restarts) {
      // Both requests are used up by the restart. If one stayed set, a single request after the
      // next match would be enough to restart.
      EXPECT_FALSE(h.rematch_requested[1] || h.rematch_requested[2]) << c.what;
    }
  }
}

TEST_F(MatchSession, AForfeitGivesUpTheSenderSideOnly) {
  start_matches();
  const std::int64_t g = guest.network.player_id, h = host.network.player_id;
  // The guest's machine may not give up for the host.
  guest_sends("player_forfeit", {h});
  // 0 stands for nobody having given up, so the forged call has left the host's game as it was.
  EXPECT_EQ(host_match->game().forfeit_player_id, 0);

  guest.network.forfeit();
  pump();
  EXPECT_EQ(host_match->game().forfeit_player_id, g);
  EXPECT_EQ(guest_match->game().forfeit_player_id, g);
}

TEST_F(MatchSession, TheOpponentLeavingForfeitsItsSideHereOnly) {
  start_matches();
  // With true, the host records the forfeit for the opponent's side and sends nothing, which is
  // why the guest's game stays at 0 after the pump.
  host.network.forfeit(true);
  pump();
  EXPECT_EQ(host_match->game().forfeit_player_id, guest.network.player_id);
  EXPECT_EQ(guest_match->game().forfeit_player_id, 0);
}

TEST_F(Session, AForfeitOrEmoteWithoutAMatchDoesNothing) {
  connect_and_assign();
  engine::LogCapture log;
  guest.network.forfeit();
  guest.network.send_emote("/em hi");
  pump();
  // A call that reached the host and was turned down would leave this word in the log, so both
  // must end quietly before that.
  EXPECT_FALSE(log.contains("refused"));
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(MatchSession, AnEmoteShowsTheTextAfterItsLastMarker) {
  start_matches();
  const std::int64_t g = guest.network.player_id;
  std::vector<std::string> shown;
  // Listens on the host's copy of the guest's fighter, so each text has crossed the link before it
  // is recorded.
  host_match->game().get_player(g)->emote_recorded.connect(
      [&](std::int64_t, std::int64_t, const std::string& text) { shown.push_back(text); });
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {"/em wave", "wave"},
      {"/em one /em two", "two"},
      {"no marker", "no marker"},
  };
  for (const auto& c : cases) {
    guest.network.send_emote(c.line);
    pump();
  }
  // Asserted before the loop below indexes cases by the length of shown; an extra entry would read
  // past the end of the table.
  ASSERT_EQ(shown.size(), std::size(cases));
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], cases[i].shown) << cases[i].line;
  // Listed words do not reach the fighter.
  guest.network.send_emote("/em shit");
  pump();
  ASSERT_EQ(shown.size(), std::size(cases) + 1);
  EXPECT_EQ(shown.back().find("shit"), std::string::npos);
  // The emote still appears, with the word masked at its full length: four characters in, four
  // out.
  EXPECT_EQ(shown.back().size(), 4u);
}

TEST_F(Session, AChatLineReachesBothMachinesFiltered) {
  connect_and_assign();
  const std::int64_t g = guest.network.player_id;
  guest.network.send_chat("good game");
  guest.network.send_chat("you BASTARD");
  pump();
  ASSERT_EQ(host.chat.size(), 2u);
  EXPECT_EQ(host.chat[0], std::to_string(g) + ": good game");
  EXPECT_EQ(guest.chat[0], host.chat[0]);
  EXPECT_EQ(host.chat[1].find("BASTARD"), std::string::npos);
  // The filter also catches capitals and replaces character by character, so the line keeps its
  // length, side prefix included.
  EXPECT_EQ(host.chat[1].size(), (std::to_string(g) + ": you BASTARD").size());
}

// One limit, in characters, on every link: a line of the limit arrives whole whatever its bytes; one
// over it is not sent at all (the chat input says so before it gets here).
TEST_F(Session, AChatLineOfTheLimitArrivesWholeAndALongerOneIsNotSent) {
  connect_and_assign();
  const std::int64_t g = guest.network.player_id;
  auto repeat = [](std::string_view unit, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
  };
  struct Case {
    std::string line;
    bool arrives;
  };
  // Rows two and three have the permitted number of characters but three and four times as many
  // bytes. They would fail if the limit were applied to bytes, and the last row shows that
  // two-byte characters get no extra room.
  const Case cases[] = {
      {std::string(MAX_CHAT_MESSAGE_CHARS, 'a'), true},
      {repeat("\u20ac", MAX_CHAT_MESSAGE_CHARS), true},       // three bytes a character
      {repeat("\U0001F600", MAX_CHAT_MESSAGE_CHARS), true},   // four
      {std::string(MAX_CHAT_MESSAGE_CHARS + 1, 'a'), false},
      {repeat("\u00e9", MAX_CHAT_MESSAGE_CHARS + 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.size());
    // Emptied for each row, so that the count of 1 or 0 below speaks of this line alone.
    host.chat.clear();
    guest.network.send_chat(c.line);
    pump();
    if (c.arrives) {
      ASSERT_EQ(host.chat.size(), 1u);
      EXPECT_EQ(host.chat[0], std::to_string(g) + ": " + c.line);
    } else {
      EXPECT_TRUE(host.chat.empty());
    }
  }
  // Three characters of four bytes and two of one byte: 14 bytes, counted as 5.
  EXPECT_EQ(utf8_chars(repeat("\U0001F600", 3) + "ab"), 5u);
}

// The relay's chat calls and the other player's room chat take a line of the limit and refuse a
// longer one whole (never a cut that could end inside a character).
TEST(RelayChatLimit, LinesOverTheLimitAreRefusedWhole) {
  // No link is opened: the relay's calls are handed straight to the session, as if they had just
  // arrived.
  Network network;
  std::vector<std::string> room, match;
  network.room_chat_received.connect([&](const std::string&, const std::string& m) { room.push_back(m); });
  network.relay_chat_received.connect([&](const std::string&, const std::string& m) { match.push_back(m); });
  std::string longest;
  // Two bytes a character, so this line has twice the limit in bytes and would be refused by a
  // count of bytes.
  for (std::size_t i = 0; i < MAX_CHAT_MESSAGE_CHARS; ++i) longest += "\u00e9";
  for (const std::string& line : {longest, longest + "x"}) {
    network.relay_server_call("receive_room_chat", engine::Array{"Hana", line, "00ff00"});
    network.relay_server_call("receive_relay_chat", engine::Array{"Hana", line, "00ff00"});
  }
  EXPECT_EQ(room, std::vector<std::string>{longest});
  EXPECT_EQ(match, std::vector<std::string>{longest});
  const engine::Array history{engine::Variant(engine::Array{"Hana", "", longest}),
                              engine::Variant(engine::Array{"Gil", "", longest + "x"})};
  network.relay_server_call("receive_room_chat_history", engine::Array{engine::Variant(history)});
  // An overlong entry is dropped by itself and does not cost the rest of the history. The entry
  // that stays is Hana's, whose line has exactly the permitted length.
  ASSERT_EQ(network.relay_room_chat_history.size(), 1u);
  EXPECT_EQ(network.relay_room_chat_history[0].as_dictionary().get("name", {}).as_string(), "Hana");
}

TEST_F(MatchSession, TheReplayIsSavedOncePerMatch) {
  start_matches();
  const Dictionary data = sim::test::GameWorld::match_data();
  EXPECT_TRUE(host.network.autosave_match_replay(data, "Hana", "Gil"));
  EXPECT_TRUE(host.network.replay_saved);
  // The same data again: replay_saved now blocks it, and false tells the caller that nothing was
  // written.
  EXPECT_FALSE(host.network.autosave_match_replay(data, "Hana", "Gil"));
  const auto autosaves = host_match->replays.folders().autosave;
  std::size_t files = 0;
  // Adds 1 for a regular file and 0 for anything else, so a subfolder does not count as a replay.
  for (const auto& entry : std::filesystem::directory_iterator(autosaves)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(Session, AStyleSaveIsAskedOfItsOwnerAndAnsweredByIt) {
  connect_and_assign();
  const std::int64_t h = host.network.player_id, g = guest.network.player_id;
  std::vector<std::string> asked, answered;
  guest.network.style_save_request_received.connect(
      [&](std::int64_t target, std::int64_t id, const std::string& name, const std::string& style) {
        // All four values are joined into one line, so a single comparison covers them and their
        // order. The 0 expected in the middle is the id of the request.
        asked.push_back(std::to_string(target) + " " + std::to_string(id) + " " + name + " " + style);
      });
  host.network.style_save_response_received.connect(
      [&](std::int64_t target, std::int64_t id, const std::string& name, bool allowed) {
        answered.push_back(std::to_string(target) + " " + std::to_string(id) + " " + name + " " +
                           (allowed ? "yes" : "no"));
      });
  host.network.request_style_save(g, "Hana", "Blue Steel");
  pump();
  EXPECT_EQ(asked, std::vector<std::string>{std::to_string(g) + " 0 Hana Blue Steel"});
  // The answer repeats the side, id and name of the request, which is how the host can tell which
  // request it belongs to.
  guest.network.answer_style_save(g, 0, "Hana", true);
  pump();
  // An answer for a side the guest does not play does not count.
  guest_sends("receive_style_save_response", {h, 0, "Hana", true});
  // Holds one entry, so the second answer, sent for the host's side, was not announced.
  EXPECT_EQ(answered, std::vector<std::string>{std::to_string(g) + " 0 Hana yes"});
}

}  // namespace
}  // namespace net::test
