// The spectator's side of a relay room: what it takes from the acceptance, the pushed updates and the
// server's end notices. All of it comes from a player through the relay, so anything without the
// expected shape must change nothing.

#include <gtest/gtest.h>

#include "net/Message.h"
#include "net/Network.h"
#include "net/OpenRelaySocket.h"
#include "net/relay/RelayLink.h"

namespace net {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

class RelaySpectate : public ::testing::Test {
 protected:
  // The request is made first, and the update polls the socket, which reports itself open on that
  // first poll. Each test therefore begins with a request pending and with its counters at zero.
  RelaySpectate() {
    network.request_spectate(std::make_unique<test::OpenRelaySocket>(), "Watcher", "abcdef");
    network.update(0);
    network.received_spectator_match_data.connect([this](const Dictionary&) { ++accepted; });
    network.spectate_declined.connect([this](const std::string& r) { declines.push_back(r); });
    network.room_closed.connect(
        [this](const std::string&, const std::string& host) { closes.push_back(host); });
  }
  // A nil replay leaves the key out altogether, which is a different fault from a replay of the
  // wrong type; the first test needs both.
  static Dictionary record(const Variant& match_data, const Variant& replay) {
    Dictionary data;
    data.set("match_data", match_data);
    if (!replay.is_nil()) data.set("replay", replay);
    return data;
  }
  // Goes in as an encoded packet from the host, so decoding and the sender are part of the test.
  // The server's own calls skip this and use relay_server_call directly.
  void push(const std::string& method, const Array& args) {
    network.receive_packet(HOST_ID, encode_call(method, args));
  }

  Network network;
  int accepted = 0;
  std::vector<std::string> declines, closes;
};

TEST_F(RelaySpectate, OnlyAWellFormedAcceptanceStartsWatchingAndOnlyOnce) {
  EXPECT_TRUE(network.relay_spectate_pending);
  // The code was requested as "abcdef" and is kept in capitals.
  EXPECT_EQ(network.relay_room_code, "ABCDEF");
  const Dictionary frames{{1, Dictionary{{0, Dictionary{{"action", "Punch"}}}}}, {"finished", false}};
  // Four ways to be malformed: not a dictionary, match data that is text, no replay, and a replay
  // that is text. The request must outlast all of them, since the good acceptance that follows is
  // still taken.
  for (const Variant& bad : {Variant("text"), Variant(record("no", frames)),
                             Variant(record(Dictionary{}, {})), Variant(record(Dictionary{}, "frames"))}) {
    network.relay_server_call("spectate_accept", {bad});
    EXPECT_FALSE(network.relay_spectating);
  }
  EXPECT_EQ(accepted, 0);

  network.relay_server_call("spectate_accept", {record(Dictionary{{"seed", 7}}, frames)});
  EXPECT_TRUE(network.relay_spectating);
  EXPECT_FALSE(network.relay_spectate_pending);
  // Watching does not count as playing: the match is live while multiplayer stays inactive.
  EXPECT_FALSE(network.multiplayer_active);
  EXPECT_TRUE(network.match_live);
  EXPECT_EQ(accepted, 1);
  // A second acceptance is well formed but comes while already watching; taking it would restart
  // the match on screen.
  network.relay_server_call("spectate_accept", {record(Dictionary{}, frames)});
  EXPECT_EQ(accepted, 1);
}

TEST_F(RelaySpectate, UpdatesMergeOnlyWhileWatchingAndNeverClearTheEnd) {
  const Dictionary tick5{{5, Dictionary{{"action", "Kick"}}}};
  // Only a request is pending here, so even a well-formed update is dropped.
  push("spectator_replay_update", {Dictionary{{1, tick5}}});
  EXPECT_TRUE(network.relay_spectator_frames.empty());

  network.relay_server_call("spectate_accept", {record(Dictionary{}, Dictionary{})});
  push("spectator_replay_update", {Dictionary{{2, tick5}, {"finished", true}}});
  // Side 1 has a key that is no tick and a tick whose value is no record, so nothing of it is
  // merged. The false "finished" must not undo the true one from the update before, or an ended
  // match would seem to run on.
  push("spectator_replay_update",
       {Dictionary{{1, Dictionary{{"x", 1}, {6, "not a record"}}}, {"finished", false}}});
  push("spectator_replay_update", {"not a dictionary"});
  const Variant* side2 = network.relay_spectator_frames.find(2);
  ASSERT_NE(side2, nullptr);
  EXPECT_EQ(side2->as_dictionary(), tick5);
  EXPECT_EQ(network.relay_spectator_frames.get("finished", {}), Variant(true));
  const Variant side1 = network.relay_spectator_frames.get(1, Dictionary{});
  // Either form will do: side 1 may be absent or present but empty, as long as no bad frame got
  // in.
  EXPECT_TRUE(!side1.is_dictionary() || side1.as_dictionary().empty());

  // Notices name a side, 1 or 2.
  std::vector<std::int64_t> ready;
  network.player_turn_ready.connect([&](std::int64_t side) { ready.push_back(side); });
  // 3 is out of range and "1" is text, not a number, so only the last notice gets through.
  for (const Variant& side : {Variant(3), Variant("1"), Variant(2)}) push("spectator_turn_ready", {side});
  EXPECT_EQ(ready, std::vector<std::int64_t>{2});
}

TEST_F(RelaySpectate, TheRoomsEndDeclinesAPendingRequestOrClosesTheWatchedMatch) {
  network.relay_server_call("receive_spectate_declined", {"full"});
  EXPECT_EQ(declines, std::vector<std::string>{"full"});
  // The first decline ended the request, so a second has nothing left to decline and raises no
  // signal.
  network.relay_server_call("receive_spectate_declined", {"again"});
  EXPECT_EQ(declines.size(), 1u);

  network.request_spectate(std::make_unique<test::OpenRelaySocket>(), "Watcher", "abcdef");
  // An end that arrives while the request is still pending is reported as a decline with an empty
  // reason, not as a closed room, and the room code is forgotten.
  network.relay_server_call("spectate_ended", {0, "left", "Hana"});
  EXPECT_EQ(declines, (std::vector<std::string>{"full", ""}));
  EXPECT_TRUE(network.relay_room_code.empty());

  network.request_spectate(std::make_unique<test::OpenRelaySocket>(), "Watcher", "abcdef");
  network.relay_server_call("spectate_accept", {record(Dictionary{}, Dictionary{})});
  // The first argument must be a number; the text "0" is ignored and the match is still being
  // watched.
  network.relay_server_call("spectate_ended", {"0"});
  EXPECT_TRUE(network.relay_spectating);
  // The same call that declined a pending request now closes the watched match, and the signal
  // passes on the host's name from the third argument.
  network.relay_server_call("spectate_ended", {0, "left", "Hana"});
  EXPECT_FALSE(network.relay_spectating);
  EXPECT_EQ(closes, std::vector<std::string>{"Hana"});
  EXPECT_TRUE(network.return_to_multiplayer);
  EXPECT_FALSE(network.return_to_multiplayer_direct);
}

// A relay socket that opens at once and keeps the calls sent on it.
struct RecordingSocket : test::OpenRelaySocket {
  // Holds a reference to the caller's list, so the list has to live as long as calls are sent on
  // this socket.
  explicit RecordingSocket(std::vector<std::string>& calls) : calls(calls) {}
  void send(const engine::Bytes& bytes) override {
    // Only the method name is kept; bytes that do not decode as a call are skipped.
    if (engine::Expected<RemoteCall> call = decode_call(bytes)) calls.push_back(call->method);
  }
  std::vector<std::string>& calls;
};

TEST_F(RelaySpectate, AMatchWithCharactersNotInstalledIsRefusedAndTheServerTold) {
  std::vector<std::string> sent, errors;
  network.spectator_error.connect([&](const std::string& message) { errors.push_back(message); });
  const auto selected = [](const char* p1, const char* p2) {
    return Dictionary{
        {"selected_characters", Dictionary{{1, Dictionary{{"name", p1}}}, {2, Dictionary{{"name", p2}}}}}};
  };
  // The error uses the part of the name after "__", so "F-91ab__Goblin" is reported as "Goblin",
  // and only the missing side is named. A side that is not a dictionary or has an empty name is
  // not counted as missing, so that match is watched.
  struct Case {
    Dictionary match_data;
    std::string error;  // empty: watched
  } cases[] = {
      {selected("F-91ab__Goblin", "F-77cd__Golem"), "You're missing the mods for this match: Goblin, Golem"},
      {selected("Ninja", "F-91ab__Goblin"), "You're missing the mods for this match: Goblin"},
      {Dictionary{{"selected_characters", Dictionary{{1, "F-91ab__Goblin"}, {2, Dictionary{{"name", ""}}}}}},
       ""},
      {selected("Ninja", "Ninja"), ""},
      {selected("res://characters/BaseChar", "Ninja"), ""},  // a scene the match resolves itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    sent.clear();
    errors.clear();
    network.request_spectate(std::make_unique<RecordingSocket>(sent), "Watcher", "abcdef");
    network.update(0);
    // Drops the calls made by the request itself, so that the list below holds only the reply to
    // the acceptance.
    sent.clear();
    network.relay_server_call("spectate_accept", {record(c.match_data, Dictionary{})});
    EXPECT_EQ(network.relay_spectating, c.error.empty());
    EXPECT_FALSE(network.relay_spectate_pending);
    if (c.error.empty()) {
      EXPECT_TRUE(errors.empty());
      EXPECT_TRUE(sent.empty());
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{c.error});
      // The server must be told, as from its side the spectator was already accepted.
      EXPECT_EQ(sent, std::vector<std::string>{"end_spectate"});
    }
  }
  // The app's own registry decides what is installed.
  network.has_character = [](const std::string& name) { return name != "Ninja"; };
  network.request_spectate(std::make_unique<RecordingSocket>(sent), "Watcher", "abcdef");
  network.update(0);
  network.relay_server_call("spectate_accept", {record(selected("Ninja", "Ninja"), Dictionary{})});
  EXPECT_FALSE(network.relay_spectating);
  // Names are listed by side and not merged, so one missing character picked by both players
  // appears twice.
  EXPECT_EQ(errors.back(), "You're missing the mods for this match: Ninja, Ninja");
}

}  // namespace
}  // namespace net
