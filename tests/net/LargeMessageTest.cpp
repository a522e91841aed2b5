// Calls too large for one packet: cut into deflated parts and put back together only in order,
// under the ceiling; through a session, the call inside is checked as any other.

#include <gtest/gtest.h>

#include <random>

#include "engine/MsgPack.h"
#include "net/LargeMessage.h"
#include "net/Message.h"
#include "net/SessionFixture.h"

namespace net::test {
namespace {

// A call whose bytes barely pack: the parts must carry it as it is.
engine::Bytes noisy_call(std::size_t bytes) {
  std::mt19937 rng(7);
  engine::Bytes noise(bytes);
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(rng());
  return encode_call("send_chat_message", {1, noise});
}

engine::Array args_of(const engine::Bytes& part) {
  engine::Expected<RemoteCall> call = decode_call(part);
  EXPECT_TRUE(call) << call.error();
  EXPECT_EQ(call->method, PART_CALL);
  return call ? call->args : engine::Array{};
}

TEST(LargeMessage, PartsFitAPacketAndComeBackWhole) {
  const engine::Bytes packet = noisy_call(300u << 10);
  const auto parts = split_message(packet);
  ASSERT_TRUE(parts) << parts.error();
  ASSERT_GT(parts->size(), 5u);
  MessageAssembler assembler;
  for (std::size_t i = 0; i < parts->size(); ++i) {
    EXPECT_LE((*parts)[i].size(), MAX_PACKET_BYTES);
    auto taken = assembler.take(args_of((*parts)[i]));
    ASSERT_TRUE(taken) << taken.error();
    EXPECT_EQ(taken->has_value(), i + 1 == parts->size()) << i;
    if (taken->has_value()) {
      EXPECT_EQ(**taken, packet);
    }
  }
  EXPECT_FALSE(assembler.pending());
}

TEST(LargeMessage, PartsOutOfOrderOrOfAnotherMessageAreRefusedAndDropTheMessage) {
  const auto parts = split_message(noisy_call(200u << 10));
  ASSERT_TRUE(parts && parts->size() >= 3);
  const engine::Array first = args_of((*parts)[0]), second = args_of((*parts)[1]),
                      third = args_of((*parts)[2]);
  struct Case {
    const char* what;
    std::vector<engine::Array> sent;
  } cases[] = {
      {"a later part without its first", {second}},
      {"a part skipped", {first, third}},
      {"a part twice", {first, second, second}},
      {"another count", {first, engine::Array{1, second[1].as_int() + 1, second[2]}}},
      {"a count past the ceiling", {engine::Array{0, std::int64_t(MAX_MESSAGE_PARTS + 1), first[2]}}},
      {"no bytes", {engine::Array{0, 2, engine::Bytes{}}}},
      {"not bytes", {engine::Array{0, 2, "text"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageAssembler assembler;
    bool refused = false;
    for (const engine::Array& args : c.sent) refused = !assembler.take(args);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(assembler.pending());
  }
}

TEST(LargeMessage, WhatInflatesPastTheCeilingOrIsNoStreamIsRefused) {
  // 5 MiB of zeros deflates to a few KiB: within one part, past the ceiling once inflated.
  const engine::Bytes bomb = deflate_bytes(engine::Bytes(5u << 20, 0));
  ASSERT_LT(bomb.size(), MESSAGE_PART_BYTES);
  MessageAssembler assembler;
  const auto taken = assembler.take({0, 1, bomb});
  ASSERT_FALSE(taken);
  EXPECT_NE(taken.error().find("ceiling"), std::string::npos) << taken.error();
  EXPECT_FALSE(assembler.take({0, 1, engine::Bytes{1, 2, 3}}));
  // A message over the ceiling is never cut into parts.
  const auto too_large = split_message(engine::Bytes(MAX_LARGE_MESSAGE_BYTES + 1, 0));
  ASSERT_FALSE(too_large);
  EXPECT_NE(too_large.error().find("ceiling"), std::string::npos);
}

TEST(LargeMessage, ACallInPartsRunsWithItsSendersChecksAndPartsDoNotNest) {
  MachinePair pair;
  ASSERT_TRUE(pair.guest.network.ids_synced);
  const std::int64_t guest_side = pair.guest.network.player_id;
  std::vector<std::string> heard;
  pair.host.network.chat_message_received.connect(
      [&](std::int64_t side, const std::string& line) { heard.push_back(std::to_string(side) + line); });
  const auto send_parts = [&](const engine::Bytes& call) {
    const auto parts = split_message(call);
    ASSERT_TRUE(parts);
    for (const engine::Bytes& part : *parts) pair.guest.network.link()->send(part);
    pair.pump();
  };
  // The guest's own side: heard. The host's side named by the guest: refused as ever.
  send_parts(encode_call("send_chat_message", {guest_side, "hello"}));
  send_parts(encode_call("send_chat_message", {Network::opponent_player_id(guest_side), "forged"}));
  EXPECT_EQ(heard, std::vector<std::string>{std::to_string(guest_side) + "hello"});
  // Parts of parts are not taken.
  const auto inner = split_message(encode_call("send_chat_message", {guest_side, "nested"}));
  ASSERT_TRUE(inner);
  send_parts((*inner)[0]);
  EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace net::test
