// What the session keeps of a relay room from the server's calls: chat histories and their cap, room
// records and the name colours in them. Malformed calls change nothing.

#include <gtest/gtest.h>

#include "net/Network.h"

namespace net {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// Reads one text field of a chat record; a missing key falls back to an empty Variant. The colour
// checks below thus ask for no usable colour, not for a particular way of storing its absence.
std::string entry(const Variant& v, const char* key) { return v.as_dictionary().get(key, {}).as_string(); }

TEST(RelayRoomState, ChatHistoryKeepsTheLastLinesAndSkipsEmptyOnes) {
  Array history;
  for (int i = 0; i <= static_cast<int>(MAX_CHAT_HISTORY); ++i)
    Network::_record_relay_chat(history, "Hana", "line " + std::to_string(i), "ff0000");
  Network::_record_relay_chat(history, "Hana", "", "ff0000");
  ASSERT_EQ(history.size(), MAX_CHAT_HISTORY);
  EXPECT_EQ(entry(history[0], "message"), "line 1");
  EXPECT_EQ(entry(history[history.size() - 1], "message"), "line 200");
  EXPECT_EQ(entry(history[history.size() - 1], "color"), "ff0000");
}

TEST(RelayRoomState, ChatHistoryFromTheServerTakesOnlyWellFormedLines) {
  Network network;
  int emitted = 0;
  network.room_chat_history_received.connect([&](const Array&) { ++emitted; });
  // A line is name, colour, message. Two of the five survive: Hana's, and the one with colour
  // "#zzzzzz", which keeps its text and loses only the colour. The others are too short, not a
  // list, or have a number for a name.
  const Array history{Array{"Hana", "00ff00", "hello"}, Array{"Gil", "hi"}, "text",
                      Array{"Gil", "#zzzzzz", "colour dropped"}, Array{7, "", "bad name"}};
  network.relay_server_call("receive_room_chat_history", Array{Variant(history)});
  ASSERT_EQ(network.relay_room_chat_history.size(), 2u);
  EXPECT_EQ(entry(network.relay_room_chat_history[0], "name"), "Hana");
  EXPECT_EQ(entry(network.relay_room_chat_history[0], "color"), "00ff00");
  EXPECT_EQ(entry(network.relay_room_chat_history[0], "message"), "hello");
  EXPECT_EQ(entry(network.relay_room_chat_history[1], "color"), "");
  // One signal for the whole history, not one for each line.
  EXPECT_EQ(emitted, 1);

  // No argument, a string, and a dictionary in place of the list: each leaves the earlier history
  // standing and raises no signal, so a bad call cannot wipe what is shown.
  for (const Array& bad : {Array{}, Array{"not an array"}, Array{Variant(Dictionary{})}}) {
    network.relay_server_call("receive_room_chat_history", bad);
    EXPECT_EQ(network.relay_room_chat_history.size(), 2u);
  }
  EXPECT_EQ(emitted, 1);
}

TEST(RelayRoomState, RoomInfoPairsNamesWithColoursAndKeepsOnlyValidOnes) {
  Network network;
  std::vector<Variant> seen;
  network.room_info_received.connect([&](const Variant& v) { seen.push_back(v); });
  // Names and colours are paired by position. "Gil" gets "<b>red", which is no colour, and "Third"
  // has no partner in the shorter list; both end up without one. Spectators are paired from their
  // own two lists.
  Dictionary info{{"code", "ABCDEF"},
                  {"exists", true},
                  {"players", Array{"Hana", "Gil", "Third"}},
                  {"player_colors", Array{"ff0000", "<b>red"}},
                  {"spectators", Array{"Watcher"}},
                  {"spectator_colors", Array{"0000FF"}}};
  network.relay_server_call("receive_room_info", {info});
  // The record is kept exactly as it came, including the bad colour. Only relay_name_color gives
  // checked values, so read colours through it and not from the record.
  EXPECT_EQ(network.relay_room_info, info);
  EXPECT_EQ(network.relay_name_color("Hana"), "ff0000");
  EXPECT_EQ(network.relay_name_color("Gil"), "");
  EXPECT_EQ(network.relay_name_color("Third"), "");
  EXPECT_EQ(network.relay_name_color("Watcher"), "0000FF");

  // A record that is not a dictionary is reported but changes nothing.
  network.relay_server_call("receive_room_info", {"nonsense"});
  EXPECT_EQ(network.relay_room_info, info);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].is_string());
}

TEST(RelayRoomState, ChatDeliveriesRecordTheLineAndAValidColour) {
  Network network;
  std::vector<std::string> room, match;
  network.room_chat_received.connect(
      [&](const std::string& n, const std::string& m) { room.push_back(n + ": " + m); });
  network.relay_chat_received.connect(
      [&](const std::string& n, const std::string& m) { match.push_back(n + ": " + m); });
  // Five deliveries, three kept. A bad colour costs only the colour, and a match line may come
  // without one, but an empty message or a number for a name drops the whole line: no signal, no
  // history.
  network.relay_server_call("receive_room_chat", {"Gil", "hi", "abcdef"});
  network.relay_server_call("receive_room_chat", {"Gil", "again", "red"});
  network.relay_server_call("receive_room_chat", {"Gil", ""});
  network.relay_server_call("receive_relay_chat", {"Watcher", "gg"});
  network.relay_server_call("receive_relay_chat", {42, "gg"});
  EXPECT_EQ(room, (std::vector<std::string>{"Gil: hi", "Gil: again"}));
  EXPECT_EQ(match, std::vector<std::string>{"Watcher: gg"});
  EXPECT_EQ(network.relay_room_chat_history.size(), 2u);
  EXPECT_EQ(entry(network.relay_room_chat_history[1], "color"), "");
  EXPECT_EQ(network.relay_match_chat_history.size(), 1u);
  // The later "red" does not overwrite the valid colour Gil had before, although that second line
  // itself is stored with an empty colour.
  EXPECT_EQ(network.relay_name_color("Gil"), "abcdef");
}

// This Network never opened a relay. Each call must return quietly, and the chat calls must not
// record the player's own line as if it had been sent.
TEST(RelayRoomState, OperationsWithoutARelayDoNothing) {
  Network network;
  int changes = 0;
  network.ready_changed.connect([&] { ++changes; });
  network.set_ready(true);
  network.clear_ready();
  network.send_room_chat("hello");
  network.send_relay_chat("hello");
  network.request_match_list();
  network.request_room_info("ABCDEF");
  network.leave_match();
  EXPECT_FALSE(network.relay_ready);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(network.relay_room_chat_history.empty());
  EXPECT_TRUE(network.relay_match_chat_history.empty());
}

}  // namespace
}  // namespace net
