// A relayed call passed on as its bytes must reach the other player exactly as the general way
// (decode, check, encode) would have delivered it, and anything the codec would not write must
// still go that way.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/MsgPack.h"
#include "relay/CanonicalScan.h"
#include "relay/RelayHub.h"

namespace {

using engine::Bytes;

// Every element encodes to one byte, so only the element count varies. Twenty is more than the
// fifteen a one-byte MessagePack array header can count, and six and seven straddle the element
// limit set in the scan test.
engine::Array ones(std::size_t n) {
  engine::Array a;
  for (std::size_t i = 0; i < n; ++i) a.push_back(1);
  return a;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ["relay", [method, <value>]] with the value's bytes as given.
Bytes relay_frame(const std::string& method, const Bytes& value, const char* call = "relay") {
  // 0x92 opens an array of two: the outer one holds the call name and its arguments, the inner one
  // the method and the value. The value is appended last and unchecked, so a value cut short cuts
  // the whole frame short.
  Bytes head = engine::encode_msgpack(engine::Variant(std::string(call)));
  return concat({{0x92}, head, {0x92}, engine::encode_msgpack(engine::Variant(method)), value});
}

// A hub without sockets: each frame it sends lands in sent under the receiver's id. Member order
// matters, as the callback writes to sent and the three ids come from hub.connect(). The callback
// holds this, so a Hub must stay where it was built.
struct Hub {
  std::map<std::int64_t, std::vector<Bytes>> sent;
  relay::RelayHub hub{relay::RelayConfig{}, [this](std::int64_t id, Bytes frame) { sent[id].push_back(frame); }};
  std::int64_t host = hub.connect(), guest = hub.connect(), watcher = hub.connect();

  Hub() {
    hub.receive(host, relay::encode_call("create_match", {"Host", true, "", "", true}));
    const Bytes& code_frame = sent[host].back();
    // Copies the room code out before the next receive, since another frame to the host could grow
    // the vector and leave code_frame dangling.
    const engine::Variant code = engine::decode_msgpack(code_frame)->as_array()[1].as_array()[0];
    hub.receive(guest, relay::encode_call("player_join_game", {"Guest", code, ""}));
    hub.receive(watcher, relay::encode_call("request_spectate", {"Watcher", code, ""}));
    // Drops the set-up traffic, so a test can count frames from zero.
    sent.clear();
  }
};

struct Case {
  const char* what;
  Bytes value;
};

TEST(RelayAsSentTest, WhatArrivesIsWhatDecodingAndEncodingAgainWouldGive) {
  const engine::Variant canonical_values[] = {
      engine::Variant(),
      engine::Variant(7),
      engine::Variant("one text"),
      engine::Variant(engine::Array{0, 127, 128, 255, 256, 65535, 65536, std::int64_t{1} << 40, -1, -32, -33,
                                    -128, -129, -32768, -32769, -(std::int64_t{1} << 40)}),
      engine::Variant(engine::Array{1.5, -0.0, 1.0, std::string(40, 'x'), std::string(300, 'y'), "\u00e9t\u00e9"}),
      engine::Variant(engine::Array{engine::Bytes{1, 2, 3}, engine::Color{1, 0.5, 0, 1}, engine::Vector2{3, -4}}),
      engine::Variant(engine::Array{engine::Dictionary{{"a", 1}, {2, "b"}, {engine::Variant(), engine::Array{}}},
                                    engine::Array{engine::Array{engine::Array{}}}}),
      engine::Variant(ones(20)),
  };
  std::vector<Case> cases;
  for (const engine::Variant& v : canonical_values) cases.push_back({"as the codec writes it", engine::encode_msgpack(v)});
  // What the codec never writes, but reads: these arrive as the codec writes them.
  cases.push_back({"a small number in a uint8", {0x91, 0xcc, 0x05}});
  // 0x3fc00000 is 1.5 as a float32, so writing it again changes the width and not the number.
  cases.push_back({"a float32", {0x91, 0xca, 0x3f, 0xc0, 0x00, 0x00}});
  // 0xd9 spends a separate byte on the length 2, where the short form is just 0xa2 before the
  // text.
  cases.push_back({"a short text in a str8", {0x91, 0xd9, 0x02, 'h', 'i'}});
  // The value is itself the array here, so there is no 0x91 around it; that one byte would be the
  // short header for the same single element.
  cases.push_back({"a short array in an array16", {0xdc, 0x00, 0x01, 0x05}});
  // 0x20 announces 32 payload bytes: the 0x80 given here and the 31 zeros. The 0x80 sets only the
  // sign bit of the first component.
  cases.push_back({"a colour with a minus zero",
                   concat({{0x91, 0xc7, 0x20, 0x01, 0x80}, Bytes(31, 0)})});
  // What the codec refuses: the sender is told, the other player hears nothing.
  cases.push_back({"twin map keys", {0x91, 0x82, 0xa1, 'k', 0x01, 0xa1, 'k', 0x02}});
  // 0xc3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte.
  cases.push_back({"a text that is not UTF-8", {0x91, 0xa2, 0xc3, 0x28}});
  cases.push_back({"a type byte that does not exist", {0x91, 0xc1}});
  cases.push_back({"a value cut short", {0x92, 0x01}});
  // The array of one is complete after the first 0x01, so the second lies past the end of the
  // whole frame.
  cases.push_back({"a byte after the value", {0x91, 0x01, 0x01}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* call : {"relay", "relay_to_spectators"}) {
      const std::string method = std::string(call) == "relay" ? "opponent_tick" : "spectator_turn_ready";
      const std::int64_t other_is_watcher = std::string(call) != "relay";
      // A fresh hub for each case and call keeps earlier frames out of the counts.
      Hub h;
      const Bytes frame = relay_frame(method, c.value, call);
      h.hub.receive(h.host, frame);
      const engine::DecodeResult decoded = engine::decode_msgpack(frame);
      const std::int64_t receiver = other_is_watcher ? h.watcher : h.guest;
      // The codec's own verdict on the same frame decides which outcome is expected, so the case
      // list needs no flag for it.
      if (!decoded) {
        EXPECT_TRUE(h.sent[receiver].empty());
        ASSERT_EQ(h.sent[h.host].size(), 1u);
        EXPECT_EQ(h.sent[h.host][0], relay::encode_call("server_error", {"Bad message."}));
        continue;
      }
      const engine::Variant& value = decoded->as_array()[1].as_array()[1];
      // The value becomes the call's argument list: nil gives no arguments, an array gives its
      // elements, and anything else is one argument, so 7 arrives as [7].
      const engine::Array spread =
          value.is_nil() ? engine::Array{} : value.is_array() ? value.as_array() : engine::Array{value};
      ASSERT_EQ(h.sent[receiver].size(), 1u) << call;
      // Compares bytes rather than values, so a different number width or a lost minus zero fails.
      EXPECT_EQ(h.sent[receiver][0], relay::encode_call(method, spread)) << call;
      EXPECT_TRUE(h.sent[h.host].empty()) << call;
    }
  }
}

TEST(RelayAsSentTest, OnlyWhatTheCodecWritesPassesTheScanAndTheLimitsHold) {
  relay::ScanLimits limits;
  // The 2 and 4 are what the frame has used up before the value: two arrays around it, and two
  // elements in each.
  EXPECT_TRUE(relay::is_canonical_value(engine::encode_msgpack(engine::Variant(engine::Array{1, "a"})), limits, 2, 4));
  EXPECT_FALSE(relay::is_canonical_value(Bytes{0xcc, 0x05}, limits, 2, 4));
  EXPECT_FALSE(relay::is_canonical_value(Bytes{}, limits, 2, 4));
  // Thirty containers inside the two around: the thirty-first would be one too deep.
  engine::Variant nested = engine::Array{};
  // One empty array wrapped 29 times makes 30 levels, 32 with the two around; the next wrap makes
  // 33.
  for (int i = 0; i < 29; ++i) nested = engine::Array{nested};
  EXPECT_TRUE(relay::is_canonical_value(engine::encode_msgpack(nested), limits, 2, 4));
  nested = engine::Array{nested};
  EXPECT_FALSE(relay::is_canonical_value(engine::encode_msgpack(nested), limits, 2, 4));
  // Lowered only now, because the nested arrays above hold more than ten elements themselves. Six
  // ones and the four around make ten and pass; seven make eleven.
  limits.max_total_elements = 10;
  EXPECT_FALSE(relay::is_canonical_value(engine::encode_msgpack(engine::Variant(ones(7))), limits, 2, 4));
  EXPECT_TRUE(relay::is_canonical_value(engine::encode_msgpack(engine::Variant(ones(6))), limits, 2, 4));
}

TEST(RelayAsSentTest, AHandleCallsAsItsClientThroughAnyNumberOfLaterClients) {
  Hub h;
  EXPECT_FALSE(h.hub.handle(12345));
  // Taken before the table grows, so a handle that pointed into the old table would show up below.
  const relay::RelayHub::Handle host = h.hub.handle(h.host);
  ASSERT_TRUE(host);
  // Enough clients after it that the hub's table grows many times over.
  for (int i = 0; i < 5000; ++i) h.hub.connect();
  const Bytes frame = relay_frame("opponent_tick", engine::encode_msgpack(engine::Variant(engine::Array{1, "a"})));
  relay::RelayHub::AsSent as_sent = h.hub.as_sent(frame);
  h.hub.receive(host, frame, as_sent);
  ASSERT_EQ(h.sent[h.guest].size(), 1u);
  EXPECT_EQ(h.sent[h.guest][0], relay::encode_call("opponent_tick", {1, "a"}));
  // A call the general way, answered to the handle's client.
  relay::RelayHub::AsSent none;
  h.hub.receive(host, relay::encode_call("no_such_call", {}), none);
  ASSERT_EQ(h.sent[h.host].size(), 1u);
  EXPECT_EQ(h.sent[h.host][0], relay::encode_call("server_error", {"Unknown call."}));
  relay::RelayHub::AsSent unused;
  // An empty handle stands for no client: the same frame that was relayed above now reaches no
  // one, and the guest's count stays at one.
  h.hub.receive(relay::RelayHub::Handle{}, frame, unused);
  EXPECT_EQ(h.sent[h.guest].size(), 1u);
}

}  // namespace
