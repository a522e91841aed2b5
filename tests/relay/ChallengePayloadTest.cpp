// A replay challenge's payload: what one side packs the other unpacks unchanged, and every payload
// that is not a bounded zlib stream of one record is refused, the inflation bomb included.

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/MsgPack.h"
#include "net/relay/ChallengePayload.h"

namespace {

engine::Bytes deflated(const engine::Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  engine::Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

TEST(ChallengePayload, APackedPayloadUnpacksUnchanged) {
  const engine::Dictionary payload{
      {"version", "0.1.0"},
      {"game_length", 3000},
      {"frames", engine::Dictionary{{1, engine::Dictionary{{12, engine::Dictionary{{"action", "Punch"}}}}},
                                    {"finished", false}}},
      {"blob", engine::Bytes{0, 255, 7}}};
  const engine::Expected<engine::Dictionary> back = net::unpack_challenge(net::pack_challenge(payload));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, payload);
}

TEST(ChallengePayload, BadPayloadsAreRefused) {
  const engine::Bytes whole = net::pack_challenge(engine::Dictionary{{"a", 1}});
  engine::Bytes cut(whole.begin(), whole.end() - 3);
  engine::Bytes trailing = whole;
  trailing.push_back(0);
  struct Case {
    const char* name;
    engine::Variant compressed;
  };
  const Case cases[] = {
      {"not bytes", engine::Variant("eJzLSM3JyQcABiwCFQ==")},
      {"not zlib", engine::Variant(engine::Bytes{1, 2, 3, 4, 5})},
      {"cut short", engine::Variant(cut)},
      {"bytes after the stream", engine::Variant(trailing)},
      {"empty once inflated", engine::Variant(deflated({}))},
      {"not a record", engine::Variant(deflated(engine::encode_msgpack(engine::Array{1, 2})))},
      {"not the encoding", engine::Variant(deflated({0xc1}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(net::unpack_challenge(c.compressed));
  }
}

TEST(ChallengePayload, InflationStopsAtTheCeiling) {
  // A text of zeros inside a record, so that under the ceiling it would be a valid payload.
  auto record_of = [](std::size_t text_bytes) {
    engine::Bytes raw{0x81, 0xa1, 'x', 0xdb};
    const auto n = static_cast<std::uint32_t>(text_bytes);
    for (int shift = 24; shift >= 0; shift -= 8) raw.push_back(static_cast<std::uint8_t>(n >> shift));
    raw.resize(raw.size() + text_bytes, '0');
    return raw;
  };
  const std::size_t header = record_of(0).size();
  const engine::Bytes at_ceiling = deflated(record_of(net::MAX_CHALLENGE_INFLATED_BYTES - header));
  EXPECT_LT(at_ceiling.size(), 1u << 20);  // a small message that inflates a thousandfold
  EXPECT_TRUE(net::unpack_challenge(at_ceiling));
  const engine::Expected<engine::Dictionary> over =
      net::unpack_challenge(deflated(record_of(net::MAX_CHALLENGE_INFLATED_BYTES - header + 1)));
  ASSERT_FALSE(over);
  EXPECT_NE(over.error().find("ceiling"), std::string::npos) << over.error();
}

}  // namespace
