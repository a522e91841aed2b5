// The relay's rooms through a real server and real WebSocket clients: create, list, join by code in
// any case, relaying to the other player only, chat, names, leaving and spectating.

#include <algorithm>
#include <cctype>

#include "engine/MsgPack.h"
#include "relay/RelayTestSupport.h"

namespace relay_test {
namespace {

// Works on its own copy of the text. The lambda takes unsigned char because std::tolower is
// undefined for a negative char.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

using RelayRoomsTest = RelayTest;

TEST_F(RelayRoomsTest, AHostedRoomIsListedAndJoinedByItsCodeInAnyCase) {
  auto host = client();
  // host_room reads your_relay_id on the way, which fills host->id, and leaves no notice of its
  // own unread, so the next thing the host reads is the guest's arrival.
  const std::string code = host_room(*host, "Ann", "ff8800");
  // Stops here on an empty code, since the all_of check below would pass on one.
  ASSERT_FALSE(code.empty());
  EXPECT_LE(code.size(), 6u);
  EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << code;
  EXPECT_GT(host->id, 1);

  auto guest = client();
  guest->call("fetch_match_list");
  const Call list = guest->expect("receive_match_list");
  ASSERT_EQ(list.args.size(), 1u);
  ASSERT_EQ(list.args[0].as_array().size(), 1u);
  const engine::Dictionary& entry = list.args[0].as_array()[0].as_dictionary();
  EXPECT_EQ(entry.get("code"), engine::Variant(code));
  EXPECT_EQ(entry.get("host"), engine::Variant("Ann"));
  EXPECT_EQ(entry.get("players"), engine::Variant(1));
  EXPECT_EQ(entry.get("started"), engine::Variant(false));

  // The code goes out in lower case and must still find the room. The colour keeps its capitals,
  // and the room info below must give them back as sent.
  guest->call("player_join_game", {"Bob", lower(code), "00AAFF"});
  guest->expect("your_relay_id");
  guest->expect("room_join_confirm");
  guest->expect("receive_room_chat_history");
  // Each expect takes exactly one call, so these reads also fix the order of the server's answers.
  // guest->id is only known once your_relay_id has been read, so the host's notice is compared
  // after that.
  EXPECT_EQ(guest->expect("player_connected_relay").args, (engine::Array{host->id}));
  EXPECT_EQ(host->expect("player_connected_relay").args, (engine::Array{guest->id}));
  EXPECT_GT(guest->id, 1);
  EXPECT_NE(guest->id, host->id);

  guest->call("fetch_room_info", {lower(code)});
  const engine::Dictionary info = guest->expect("receive_room_info").args[0].as_dictionary();
  EXPECT_EQ(info.get("exists"), engine::Variant(true));
  // Names and colours are parallel lists with the host first: index 0 is Ann with ff8800, index 1
  // is Bob with 00AAFF.
  EXPECT_EQ(info.get("players"), engine::Variant(engine::Array{"Ann", "Bob"}));
  EXPECT_EQ(info.get("player_colors"), engine::Variant(engine::Array{"ff8800", "00AAFF"}));

  guest->call("fetch_player_count");
  EXPECT_EQ(guest->expect("receive_player_count").args[0], engine::Variant(2));
}

TEST_F(RelayRoomsTest, PrivateRoomsAreNotListedButCanBeJoined) {
  auto host = client();
  // The last argument makes the room private; the code is then the way in, as the join below
  // shows.
  const std::string code = host_room(*host, "Ann", "", false);
  auto guest = client();
  guest->call("fetch_match_list");
  EXPECT_TRUE(guest->expect("receive_match_list").args[0].as_array().empty());
  join(*host, *guest, code);
}

TEST_F(RelayRoomsTest, IdsAreNeverReused) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 3; ++i) {
    auto c = client();
    host_room(*c, "Ann");
    ids.push_back(c->id);
    // Dropped before the next round connects, so a server that handed a freed id out again would
    // repeat one here.
    c->drop();
  }
  // adjacent_find only sees neighbours, so equal ids must be sorted together first. After sorting,
  // front() is the smallest, and one check covers every id.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_GT(ids.front(), 1);
}

TEST_F(RelayRoomsTest, RelayedCallsReachTheOtherPlayerOnlyWithTheirBytesUnchanged) {
  auto host = client();
  const std::string code = host_room(*host);
  auto guest = client();
  join(*host, *guest, code);

  // A mix of kinds that must survive: raw bytes, integer and string keys, a negative number and a
  // fraction.
  const engine::Array args{engine::Bytes{0, 1, 2, 250, 255}, engine::Dictionary{{1, "one"}, {"x", -7}}, 2.5};
  host->call("relay", {"send_match_data", args});
  const Call got = guest->expect("send_match_data");
  // Compares the raw frame, not the decoded values, so a relay that encoded the same values
  // differently would fail. The outer "relay" call is gone: only [method, args] arrives.
  EXPECT_EQ(got.bytes, engine::encode_msgpack(engine::Array{"send_match_data", args}));

  // A lone value is the only argument; null is none.
  guest->call("relay", {"opponent_tick", engine::Variant()});
  EXPECT_TRUE(host->expect("opponent_tick").args.empty());
  guest->call("relay", {"player_emote", "hi"});
  EXPECT_EQ(host->expect("player_emote").args, (engine::Array{"hi"}));

  // The sender hears nothing of its own relay: its next call is the answer to its own question.
  host->sync();
}

TEST_F(RelayRoomsTest, JoinsAreDeniedWithAReason) {
  // Must come before the first client(), which starts the server with this config.
  config.max_name_chars = 8;
  auto host = client();
  const std::string code = host_room(*host, "Ann");
  struct Case {
    std::string name, code;
  };
  // In turn: a code no room has, a code of eleven letters, a name of blanks only, the host's own
  // name once trimmed and compared without case, and an empty name. Each case gets a fresh client,
  // and none may take the guest's place, which the join after the loop still needs.
  for (const Case& c : {Case{"Bob", "ZZZZZZ"}, Case{"Bob", "TOOLONGCODE"}, Case{"   ", code},
                        Case{" ann ", code}, Case{"", code}}) {
    SCOPED_TRACE(c.name + " " + c.code);
    auto guest = client();
    guest->call("player_join_game", {c.name, c.code, ""});
    const Call deny = guest->expect("room_join_deny");
    ASSERT_EQ(deny.args.size(), 1u);
    EXPECT_TRUE(deny.args[0].is_string() && !deny.args[0].as_string().empty());
  }
  auto guest = client();
  // The name is trimmed before it is cut to eight characters, giving "A name m". Cutting first
  // would keep the two leading blanks and leave only "A name".
  join(*host, *guest, code, "  A name much longer than eight  ");
  guest->call("fetch_room_info", {code});
  EXPECT_EQ(guest->expect("receive_room_info").args[0].as_dictionary().get("players"),
            engine::Variant(engine::Array{"Ann", "A name m"}));
  // The name and code are both good here, so what is left to refuse is a third player in a room of
  // two.
  auto third = client();
  third->call("player_join_game", {"Cy", code, ""});
  third->expect("room_join_deny");
}

TEST_F(RelayRoomsTest, RoomChatCarriesNameAndColourAndItsHistoryIsCapped) {
  config.chat_history_cap = 2;
  auto host = client();
  const std::string code = host_room(*host, "Ann", "FF0000");
  // "two" is stored without its blanks and the blank line is not stored at all. That leaves one,
  // two, three, and the cap of 2 pushes out the oldest, "one".
  for (const char* line : {"one", "  two  ", "   ", "three"}) host->call("relay_room_chat", {line});
  // Host and guest use separate connections with no order between them, so the lines must be
  // handled before the guest joins. This also shows that the host gets no echo of its own chat.
  host->sync();
  auto guest = client();
  // A colour that cannot be used does not deny the join; it becomes the empty string seen in Bob's
  // chat below.
  guest->call("player_join_game", {"Bob", code, "not a colour"});
  guest->expect("your_relay_id");
  guest->expect("room_join_confirm");
  EXPECT_EQ(guest->expect("receive_room_chat_history").args[0],
            engine::Variant(engine::Array{engine::Array{"Ann", "FF0000", "two"},
                                          engine::Array{"Ann", "FF0000", "three"}}));
  guest->expect("player_connected_relay");
  host->expect("player_connected_relay");

  guest->call("relay_room_chat", {"hello"});
  EXPECT_EQ(host->expect("receive_room_chat").args, (engine::Array{"Bob", "hello", ""}));
  guest->call("relay_chat", {"gg"});
  EXPECT_EQ(host->expect("receive_relay_chat").args, (engine::Array{"Bob", "gg", ""}));
}

TEST_F(RelayRoomsTest, TheGuestLeavingKeepsTheRoomAndTheHostLeavingClosesIt) {
  auto host = client();
  const std::string code = host_room(*host, "Ann");
  auto guest = client();
  join(*host, *guest, code, "Bob");
  guest->call("leave_match");
  EXPECT_EQ(host->expect("receive_opponent_left").args, (engine::Array{"Bob", "left"}));

  auto second = client();
  // Joining with the same code proves that the room outlived its first guest and that the place is
  // free again.
  join(*host, *second, code, "Cy");
  auto watcher = client();
  spectate(*host, *second, *watcher, code, "Dee");
  host->call("leave_match");
  EXPECT_EQ(second->expect("receive_opponent_left").args, (engine::Array{"Ann", "left"}));
  // The first argument is 0 when the host closes the room; when a spectator leaves by itself, it
  // is that spectator's id.
  EXPECT_EQ(second->expect("spectate_ended").args, (engine::Array{0, "left", "Ann"}));
  EXPECT_EQ(watcher->expect("spectate_ended").args, (engine::Array{0, "left", "Ann"}));

  // The code dies with the room: a join is denied, and the room info still answers, with exists
  // set to false.
  auto late = client();
  late->call("player_join_game", {"Eve", code, ""});
  late->expect("room_join_deny");
  late->call("fetch_room_info", {code});
  EXPECT_EQ(late->expect("receive_room_info").args[0].as_dictionary().get("exists"), engine::Variant(false));
}

TEST_F(RelayRoomsTest, ADroppedConnectionLeavesItsRoom) {
  auto host = client();
  const std::string code = host_room(*host, "Ann");
  auto guest = client();
  join(*host, *guest, code, "Bob");
  // No leave_match and no WebSocket close is sent, so the reason is "disconnected" where a player
  // who leaves gives "left".
  host->drop();
  EXPECT_EQ(guest->expect("receive_opponent_left").args, (engine::Array{"Ann", "disconnected"}));
  // Sent to the remaining player even though nobody was watching.
  guest->expect("spectate_ended");
}

TEST_F(RelayRoomsTest, SpectatorsAreAcceptedByAPlayerAndGetOnlyWhatIsSentToSpectators) {
  config.max_spectators = 1;
  auto host = client();
  const std::string code = host_room(*host, "Ann");
  auto early = client();
  // The host is still alone, so there is no game to watch. The declined request takes no spectator
  // place, or Dee below would find the room full.
  early->call("request_spectate", {"Zed", code, ""});
  EXPECT_EQ(early->expect("receive_spectate_declined").args, (engine::Array{"not_in_game"}));

  auto guest = client();
  join(*host, *guest, code, "Bob");
  auto watcher = client();
  // Also fills watcher->id from the host's notice, which the accept below needs as its target.
  spectate(*host, *guest, *watcher, code, "Dee");
  auto crowd = client();
  // Dee has been announced but not yet accepted, and already fills the single place.
  crowd->call("request_spectate", {"Eve", code, ""});
  EXPECT_EQ(crowd->expect("receive_spectate_declined").args, (engine::Array{"full"}));

  const engine::Dictionary accept{{"match_data", engine::Dictionary{}}, {"replay", engine::Dictionary{}}};
  // The id picks the spectator and is taken off: the watcher receives the dictionary alone.
  host->call("spectator_accept", {watcher->id, accept});
  EXPECT_EQ(watcher->expect("spectate_accept").args, (engine::Array{accept}));
  guest->call("relay_to_spectators", {"spectator_turn_ready", 2});
  EXPECT_EQ(watcher->expect("spectator_turn_ready").args, (engine::Array{2}));

  // A spectator relays nothing: the players' next call is the one that follows.
  watcher->call("relay", {"opponent_tick", engine::Array{}});
  watcher->call("relay_to_spectators", {"spectator_turn_ready", 1});
  // Room chat is open to spectators, so it serves as the marker: had either relay before it got
  // through, a player would read that first and fail.
  watcher->call("relay_room_chat", {"hi"});
  EXPECT_EQ(host->expect("receive_room_chat").args, (engine::Array{"Dee", "hi", ""}));
  EXPECT_EQ(guest->expect("receive_room_chat").args, (engine::Array{"Dee", "hi", ""}));

  // Both players hear of it, each with the spectator's id.
  watcher->call("end_spectate");
  EXPECT_EQ(host->expect("spectate_ended").args, (engine::Array{watcher->id}));
  EXPECT_EQ(guest->expect("spectate_ended").args, (engine::Array{watcher->id}));
}

}  // namespace
}  // namespace relay_test
