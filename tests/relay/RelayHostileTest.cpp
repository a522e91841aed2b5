// A hostile client against a real relay: server-only names, bad frames, oversized messages, floods,
// slow reading, silence. None of it crashes the server or reaches another client.

#include <set>

#include "engine/MsgPack.h"
#include "relay/RelayHub.h"
#include "relay/RelayTestSupport.h"

namespace relay_test {
namespace {

using RelayHostileTest = RelayTest;

// Calls that only the server makes.
const char* const SERVER_ONLY[] = {
    "your_relay_id",
    "room_join_deny",
    "room_join_confirm",
    "server_error",
    "receive_opponent_left",
    "spectate_ended",
    "spectate_request",
    "spectate_accept",
    "receive_spectate_declined",
    "receive_match_id",
    "player_connected_relay",
    "receive_room_info",
    "receive_match_list",
    "receive_player_count",
    "receive_room_chat",
    "receive_relay_chat",
    "receive_name_color",
    "receive_name_colors",
    "test_relay",
    "relay",
};

TEST_F(RelayHostileTest, NoServerOnlyCallCanBeRelayedToThePlayerOrTheSpectators) {
  for (const char* name : SERVER_ONLY) {
    EXPECT_FALSE(relay::relayable_names().contains(name)) << name;
    EXPECT_FALSE(relay::spectator_relayable_names().contains(name)) << name;
  }
  auto host = client();
  const std::string code = host_room(*host);
  auto guest = client();
  join(*host, *guest, code);
  auto watcher = client();
  spectate(*host, *guest, *watcher, code, "Watcher");

  for (const char* name : SERVER_ONLY) {
    SCOPED_TRACE(name);
    guest->call("relay", {name, engine::Array{0, "forged", "Host"}});
    EXPECT_EQ(guest->expect("server_error").args, (engine::Array{"That call cannot be relayed."}));
    guest->call("relay_to_spectators", {name, engine::Array{0}});
    guest->expect("server_error");
  }
  for (const engine::Variant& bad :
       {engine::Variant(), engine::Variant(5), engine::Variant(engine::Array{})}) {
    guest->call("relay", {bad, engine::Array{}});
    guest->expect("server_error");
  }
  // What the others get first is what was sent after the forgeries.
  guest->call("relay", {"opponent_tick", engine::Array{}});
  host->expect("opponent_tick");
  guest->call("relay_to_spectators", {"spectator_turn_ready", 1});
  watcher->expect("spectator_turn_ready");
}

// Spectators hear only what is meant for them: none of the players' own calls (the turn exchange, the
// resync, the match's messages) passes the spectator relay, whatever a player sends.
TEST_F(RelayHostileTest, NoPlayerOnlyCallCanBeRelayedToTheSpectators) {
  auto host = client();
  const std::string code = host_room(*host);
  auto guest = client();
  join(*host, *guest, code);
  auto watcher = client();
  spectate(*host, *guest, *watcher, code, "Watcher");

  ASSERT_FALSE(relay::relayable_names().empty());
  for (const std::string& name : relay::relayable_names()) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(relay::spectator_relayable_names().contains(name));
    host->call("relay_to_spectators", {name, engine::Array{1, "forged"}});
    EXPECT_EQ(host->expect("server_error").args, (engine::Array{"That call cannot be relayed."}));
  }
  // The first thing the spectator hears is what was sent after them.
  host->call("relay_to_spectators", {"spectator_turn_ready", 2});
  EXPECT_EQ(watcher->expect("spectator_turn_ready").args, (engine::Array{2}));
}

TEST_F(RelayHostileTest, BadFramesAreAnsweredWithAnErrorAndChangeNothing) {
  auto host = client();
  const std::string code = host_room(*host);
  auto guest = client();
  join(*host, *guest, code);
  const engine::Bytes frames[] = {
      {},                                              // empty
      {0xc1},                                          // no such type byte
      {0x92, 0xa1, 'x'},                               // cut short
      engine::encode_msgpack(engine::Array{"relay"}),  // no arguments
      engine::encode_msgpack(engine::Array{7, engine::Array{}}),
      engine::encode_msgpack(engine::Dictionary{{"relay", 1}}),
      relay::encode_call("no_such_call", {}),
      {0xdd, 0x7f, 0xff, 0xff, 0xff},  // an array that claims two billion items
  };
  for (const engine::Bytes& frame : frames) {
    guest->send_raw(frame);
    guest->expect("server_error");
  }
  // Calls come in binary messages only; a text message is refused as well.
  const std::string text = "[\"fetch_player_count\", []]";
  guest->send_raw(engine::Bytes(text.begin(), text.end()), /*binary=*/false);
  guest->expect("server_error");
  // Wrong argument types change nothing either.
  guest->call("spectator_accept", {"two", engine::Dictionary{}});
  guest->expect("server_error");
  guest->call("relay_room_chat", {engine::Variant(engine::Array{"not", "text"})});
  guest->call("fetch_room_info", {engine::Dictionary{}});
  EXPECT_EQ(guest->expect("receive_room_info").args[0].as_dictionary().get("exists"), engine::Variant(false));
  guest->call("relay", {"opponent_tick", engine::Array{}});
  host->expect("opponent_tick");
}

TEST_F(RelayHostileTest, EveryCallWithArgumentsOfEveryWrongKindLeavesTheServerServing) {
  config.rate_burst = 1e6;
  const char* calls[] = {"create_match",        "set_match_version", "player_join_game", "fetch_match_list",
                         "fetch_player_count",  "fetch_room_info",   "leave_match",      "relay",
                         "relay_to_spectators", "relay_room_chat",   "relay_chat",       "request_spectate",
                         "spectator_accept",    "end_spectate"};
  const engine::Array argument_lists[] = {
      {},
      {engine::Variant()},
      {engine::Variant(), engine::Variant(), engine::Variant(), engine::Variant(), engine::Variant()},
      {-1, 1.5, true, engine::Bytes{0}, engine::Array{}, engine::Dictionary{}},
      {engine::Dictionary{{"a", 1}}, engine::Array{engine::Array{}}, "", "ZZZZZZ", 2},
      {std::string(5000, 'n'), "   ", "a0b1c2", false, false, false, false},
  };
  auto host = client();
  const std::string code = host_room(*host);
  auto guest = client();
  join(*host, *guest, code);
  auto watcher = client();
  spectate(*host, *guest, *watcher, code, "Watcher");
  auto stranger = client();
  // Each role throws everything at the server; whatever it answers, it keeps answering.
  for (TestClient* c : {watcher.get(), stranger.get(), guest.get()}) {
    for (const char* name : calls) {
      if (std::string(name) == "leave_match" || std::string(name) == "end_spectate") continue;
      for (const engine::Array& args : argument_lists) c->call(name, args);
    }
  }
  for (TestClient* c : {host.get(), guest.get(), watcher.get(), stranger.get()}) {
    c->call("fetch_player_count");
    EXPECT_EQ(c->skip_to("receive_player_count").args, (engine::Array{4}));
  }
  // The room stands and still relays.
  guest->call("relay", {"opponent_tick", engine::Array{}});
  host->skip_to("opponent_tick");
}

TEST_F(RelayHostileTest, BadColoursReachNoOneAndGoodOnesPass) {
  struct Case {
    engine::Variant sent;
    std::string passed;
  };
  const Case cases[] = {{"a0B1c2", "a0B1c2"}, {"#a0b1c2", ""},        {"a0b1c", ""},
                        {"zzzzzz", ""},       {"a0b1c2d", ""},        {engine::Variant(7), ""},
                        {"<b>red", ""},       {engine::Variant(), ""}};
  auto host = client();
  const std::string code = host_room(*host, "Ann");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::to_json_text(c.sent));
    auto guest = client();
    const std::string name = "G" + std::to_string(n++);
    guest->call("player_join_game", {name, code, c.sent});
    guest->expect("your_relay_id");
    guest->expect("room_join_confirm");
    guest->expect("receive_room_chat_history");
    guest->expect("player_connected_relay");
    host->expect("player_connected_relay");
    guest->call("relay_room_chat", {"hi"});
    EXPECT_EQ(host->expect("receive_room_chat").args, (engine::Array{name, "hi", c.passed}));
    guest->call("leave_match");
    host->expect("receive_opponent_left");
  }
}

TEST_F(RelayHostileTest, AnOversizedMessageClosesOnlyItsSender) {
  config.max_message_bytes = 4096;
  auto host = client();
  const std::string code = host_room(*host);
  auto guest = client();
  join(*host, *guest, code, "Guest");
  guest->call("relay", {"send_match_data", engine::Array{std::string(5000, 'x')}});
  EXPECT_TRUE(guest->closed_by_server());
  EXPECT_EQ(host->expect("receive_opponent_left").args, (engine::Array{"Guest", "disconnected"}));
  // Just under the cap still passes.
  auto second = client();
  join(*host, *second, code, "Second");
  second->call("relay", {"send_match_data", engine::Array{std::string(4000, 'x')}});
  host->expect("send_match_data");
}

TEST_F(RelayHostileTest, AFloodClosesTheFlooder) {
  config.rate_burst = 5;
  config.rate_per_second = 0.001;
  auto host = client();
  const std::string code = host_room(*host);  // one call
  auto guest = client();
  join(*host, *guest, code, "Guest");
  for (int i = 0; i < 20; ++i) host->call("relay_room_chat", {"spam " + std::to_string(i)});
  EXPECT_TRUE(host->closed_by_server());
  // The four calls the bucket still held went through; then the room closed on the guest.
  for (int i = 0; i < 4; ++i) guest->expect("receive_room_chat");
  guest->expect("receive_opponent_left");
}

// Pings take from the same bucket as calls: a flood of them closes the flooder too, and a client
// whose pings stay within the bucket is answered and kept.
TEST_F(RelayHostileTest, APingFloodClosesTheFlooder) {
  config.rate_burst = 5;
  config.rate_per_second = 0.001;
  auto flooder = client();
  auto calm = client();
  for (int i = 0; i < 3; ++i) calm->ping();
  for (int i = 0; i < 50; ++i) flooder->ping();
  EXPECT_TRUE(flooder->closed_by_server(2s));
  calm->call("fetch_player_count");
  calm->expect("receive_player_count");
}

TEST_F(RelayHostileTest, ASlowReaderIsDroppedInsteadOfGrowingTheServer) {
  config.max_send_buffer_bytes = 256u << 10;
  config.rate_burst = 1000;
  auto host = client();
  const std::string code = host_room(*host);
  auto guest = client();
  join(*host, *guest, code, "Sleeper");
  // The guest reads nothing; far more than the socket buffers hold goes its way.
  const engine::Array big{std::string(60u << 10, 'x')};
  for (int i = 0; i < 400; ++i) host->call("relay", {"send_match_data", big});
  EXPECT_EQ(host->expect("receive_opponent_left", 20s).args, (engine::Array{"Sleeper", "disconnected"}));
}

TEST_F(RelayHostileTest, SlowSpectatorsAreDroppedAfterTheCallThatOverflowedThem) {
  config.max_send_buffer_bytes = 256u << 10;
  config.rate_burst = 1000;
  auto host = client();
  const std::string code = host_room(*host);
  auto guest = client();
  join(*host, *guest, code);
  auto first = client();
  auto second = client();
  spectate(*host, *guest, *first, code, "First");
  spectate(*host, *guest, *second, code, "Second");
  // Neither spectator reads; both overflow within the same calls to all spectators.
  const engine::Array big{std::string(60u << 10, 'x')};
  for (int i = 0; i < 400; ++i) host->call("relay_to_spectators", {"spectator_replay_update", big});
  std::set<std::int64_t> ended;
  for (int i = 0; i < 2; ++i) {
    const Call call = host->expect("spectate_ended", 20s);
    if (!call.args.empty() && call.args[0].is_int()) ended.insert(call.args[0].as_int());
  }
  EXPECT_EQ(ended, (std::set<std::int64_t>{first->id, second->id}));
  guest->expect("spectate_ended");
  guest->expect("spectate_ended");
  guest->call("fetch_room_info", {code});
  EXPECT_EQ(guest->expect("receive_room_info").args[0].as_dictionary().get("spectators"),
            engine::Variant(engine::Array{}));
}

TEST_F(RelayHostileTest, ASilentClientIsClosedAfterThePingTimeOut) {
  config.ping_timeout = 300ms;
  auto host = client();
  const std::string code = host_room(*host);
  auto guest = client();
  join(*host, *guest, code, "Mute");
  // The guest no longer reads, so it answers no ping; the host reads and answers them.
  EXPECT_EQ(host->expect("receive_opponent_left").args, (engine::Array{"Mute", "disconnected"}));
}

TEST_F(RelayHostileTest, AQuietClientThatAnswersThePingsStays) {
  config.ping_timeout = 300ms;
  auto quiet = client();
  // It calls nothing, but its socket answers each ping while it reads: five ping times later it is
  // still there.
  EXPECT_FALSE(quiet->closed_by_server(1500ms));
}

TEST_F(RelayHostileTest, AClientThatCallsNothingIsClosedAfterTheIdleTimeOut) {
  config.idle_timeout = 300ms;
  auto idle = client();
  EXPECT_TRUE(idle->closed_by_server());
}

TEST_F(RelayHostileTest, AClientWithoutTheSubprotocolIsRefused) {
  start();
  TestClient plain(port, "");
  EXPECT_FALSE(plain.connected());
  TestClient other(port, "text, chat");
  EXPECT_FALSE(other.connected());
  TestClient listed(port, "chat, binary");
  EXPECT_TRUE(listed.connected());
}

TEST_F(RelayHostileTest, ConnectionsPastTheCapAreRefused) {
  config.max_connections = 2;
  auto a = client();
  auto b = client();
  a->sync();
  b->sync();
  TestClient c(port);
  EXPECT_FALSE(c.connected() && c.next(2s).has_value());
}

}  // namespace
}  // namespace relay_test
