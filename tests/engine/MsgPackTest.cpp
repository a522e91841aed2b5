/*
 * Checks the MessagePack encoder and decoder in both directions. Tables of values are encoded and
 * decoded again, compared with exact bytes, or given as malformed bytes that must produce a
 * certain error. Decoding takes a DecodeLimits that bounds input size, depth, element counts and
 * text length, and several tests sit right at or just past those bounds. The last part feeds
 * random and mutated bytes through the same round trip, with the encoder's canonical output as the
 * yardstick.
 */
#include "engine/MsgPack.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// "cb 3f f0" -> {0xcb, 0x3f, 0xf0}; spaces are ignored.
Bytes hex(std::string_view text) {
  Bytes out;
  // Holds the first digit of a pair, or -1 between pairs. For "cb" it becomes 12, then b adds 11
  // and 12 * 16 + 11 = 203 = 0xcb is pushed. Digits therefore have to come in pairs.
  int high = -1;
  for (char c : text) {
    if (c == ' ') continue;
    const int nibble = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    EXPECT_NE(nibble, -1) << "bad hex digit in test data";
    if (high < 0) {
      high = nibble;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + nibble));
      high = -1;
    }
  }
  return out;
}

// Joins hex headers with repeated filler, so long encodings in the tables need not be spelled out.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes repeat(std::uint8_t byte, std::size_t n) { return Bytes(n, byte); }

Array range_array(std::size_t n) {
  Array a;
  for (std::size_t i = 0; i < n; ++i) a.push_back(static_cast<std::int64_t>(i));
  return a;
}

// Wraps the number 1 in the given number of arrays: depth 2 gives [[1]]. The number itself adds no
// level, so nested(64) just fits the default depth limit.
Variant nested(int depth) {
  Variant v = 1;
  for (int i = 0; i < depth; ++i) v = Array{v};
  return v;
}

// A value that touches every type and several header sizes; its encoding is the base for the truncation
// and mutation tests.
Variant sample_value() {
  Dictionary frames;
  for (int tick = 0; tick < 8; ++tick) {
    // Keys run 0, 7, up to 49, so the dictionary has integer keys that are not consecutive, and y
    // brings in negative numbers.
    frames[tick * 7] = Dictionary{
        {"action", "Grab"}, {"data", Dictionary{{"x", tick}, {"y", -tick}}}, {"extra", Vector2{0.5, -1.25}}};
  }
  return Dictionary{{1, frames},
                    {"finished", true},
                    {"style", Dictionary{{"color", Color{0.25, 0.5, 1.0, 1.0}}, {"outline", Bytes{1, 2, 3}}}},
                    {2.5, Array{nullptr, false, INT64_MIN, INT64_MAX, -0.0, "h\xc3\xa9llo"}},
                    {"long", std::string(40, 'x')}};
}

DecodeResult decode(const Bytes& bytes, const DecodeLimits& limits = {}) {
  return decode_msgpack(bytes, limits);
}

// ---- Round trips ----

struct RoundTripCase {
  const char* name;
  Variant value;
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of the whole
// value, which may be 65536 elements long.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class MsgPackRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(MsgPackRoundTrip, DecodesToAnEqualValueWithTheSameBytes) {
  const Variant& value = GetParam().value;
  const Bytes bytes = encode_msgpack(value);
  DecodeResult result = decode(bytes);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->type(), value.type());
  EXPECT_EQ(*result, value);
  // Comparing the bytes as well catches what value equality can miss, such as a zero that lost its
  // sign.
  EXPECT_EQ(encode_msgpack(*result), bytes);
}

const std::string k_unicode =
    "h\xc3\xa9 \xe2\x9c\x93 \xf0\x9d\x84\x9e \xef\xbf\xbf";  // 2-, 3- and 4-byte forms

// Many values sit at the edge of a header form: 4294967295 is the last to fit 32 bits and
// 4294967296 needs 64, and texts of 65535 and 65536 bytes fall on either side of the 16-bit
// length. The lambda turns the case names into test names, so they must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, MsgPackRoundTrip,
    ::testing::Values(
        RoundTripCase{"nil", Variant()}, RoundTripCase{"true", true}, RoundTripCase{"false", false},
        RoundTripCase{"zero", 0}, RoundTripCase{"fixint_max", 127}, RoundTripCase{"uint8", 255},
        RoundTripCase{"uint16", 65535}, RoundTripCase{"uint32", 4294967295LL},
        RoundTripCase{"uint64", 4294967296LL}, RoundTripCase{"int64_max", INT64_MAX},
        RoundTripCase{"neg_fixint", -32}, RoundTripCase{"int8", -128}, RoundTripCase{"int16", -32768},
        RoundTripCase{"int32", static_cast<long long>(INT32_MIN)},
        RoundTripCase{"int64", static_cast<long long>(INT32_MIN) - 1}, RoundTripCase{"int64_min", INT64_MIN},
        RoundTripCase{"real_whole", 1.0}, RoundTripCase{"real_neg_zero", -0.0},
        RoundTripCase{"real_fraction", 0.1},
        RoundTripCase{"real_denormal", std::numeric_limits<double>::denorm_min()},
        RoundTripCase{"real_inf", -std::numeric_limits<double>::infinity()},
        RoundTripCase{"real_nan_payload", std::bit_cast<double>(0x7ff8000000001234ULL)},
        RoundTripCase{"text_empty", ""}, RoundTripCase{"text_unicode", k_unicode},
        RoundTripCase{"text_nul", std::string("a\0b", 3)}, RoundTripCase{"text_str8", std::string(255, 'a')},
        RoundTripCase{"text_str16", std::string(65535, 'b')},
        RoundTripCase{"text_str32", std::string(65536, 'c')}, RoundTripCase{"bytes_empty", Bytes{}},
        RoundTripCase{"bytes_bin16", Bytes(256, 0xff)}, RoundTripCase{"bytes_bin32", Bytes(65536, 0x00)},
        RoundTripCase{"color", Color{0.1, 0.2, 0.3, 0.4}}, RoundTripCase{"vector", Vector2{-1e300, 5e-324}},
        RoundTripCase{"array_empty", Array{}}, RoundTripCase{"array16", range_array(16)},
        RoundTripCase{"array32", range_array(65536)}, RoundTripCase{"dict_empty", Dictionary{}},
        RoundTripCase{"dict_mixed_keys", Dictionary{{nullptr, 1},
                                                    {false, 2},
                                                    {-5, 3},
                                                    {0.5, 4},
                                                    {"k", 5},
                                                    {Color{}, 6},
                                                    {Vector2{1, 2}, 7},
                                                    {Bytes{9}, 8}}},
        RoundTripCase{"nested", nested(64)}, RoundTripCase{"sample", sample_value()}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(MsgPackTest, RealsKeepTheirBits) {
  // The first pattern is -0.0 and the other two are NaNs. Comparing as doubles would not do, since
  // -0.0 equals 0.0 and a NaN differs from itself, hence the comparison of raw bits.
  for (std::uint64_t bits : {0x8000000000000000ULL, 0x7ff8000000001234ULL, 0xfff0000000000001ULL}) {
    DecodeResult result = decode(encode_msgpack(std::bit_cast<double>(bits)));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(std::bit_cast<std::uint64_t>(result->as_real()), bits);
  }
}

TEST(MsgPackTest, NumberKindsAndKeyTypesStayApart) {
  // Four keys that look alike but differ in type must remain four entries. Had the encoder
  // shortened 1.0 to an integer, it would collide with the key 1.
  Dictionary d{{1, "int"}, {1.0, "real"}, {"1", "text"}, {true, "bool"}};
  DecodeResult result = decode(encode_msgpack(d));
  ASSERT_TRUE(result) << result.error();
  const Dictionary& back = result->as_dictionary();
  ASSERT_EQ(back.size(), 4u);
  EXPECT_TRUE(back.keys()[0].is_int());
  EXPECT_TRUE(back.keys()[1].is_real());
  EXPECT_TRUE(back.keys()[2].is_string());
  EXPECT_TRUE(back.keys()[3].is_bool());
  EXPECT_EQ(back.get(1.0).as_string(), "real");

  DecodeResult whole_real = decode(encode_msgpack(Array{1, 1.0, "1"}));
  ASSERT_TRUE(whole_real);
  EXPECT_TRUE(whole_real->as_array()[0].is_int());
  EXPECT_TRUE(whole_real->as_array()[1].is_real());
  EXPECT_TRUE(whole_real->as_array()[2].is_string());
}

TEST(MsgPackTest, DecodedContainersAreIndependentOfEachOther) {
  DecodeResult result = decode(encode_msgpack(Array{Array{1}, Array{1}}));
  ASSERT_TRUE(result);
  Array outer = result->as_array();
  // The two inner arrays have the same bytes, yet must not share storage after decoding.
  EXPECT_FALSE(outer[0].as_array().same_storage(outer[1].as_array()));
}

// ---- Canonical bytes ----

struct CanonicalCase {
  const char* name;
  Variant value;
  Bytes bytes;
};

void PrintTo(const CanonicalCase& c, std::ostream* os) { *os << c.name; }

class MsgPackCanonical : public ::testing::TestWithParam<CanonicalCase> {};

TEST_P(MsgPackCanonical, WritesTheShortestForm) {
  EXPECT_EQ(encode_msgpack(GetParam().value), GetParam().bytes);
}

// Cases come in neighbours that force the next wider form: 127 fits in one byte, while 128 needs
// cc 80. For -33 the byte is 256 - 33 = 223 = 0xdf. Vectors and colours are extension types 2 and
// 1 holding 16 and 32 bytes of big-endian doubles. A plain real keeps the sign of -0.0, but a
// colour component of -0.0 is written as 0.0. Map entries follow insertion order, without sorting.
INSTANTIATE_TEST_SUITE_P(
    Values, MsgPackCanonical,
    ::testing::Values(CanonicalCase{"nil", Variant(), hex("c0")}, CanonicalCase{"true", true, hex("c3")},
                      CanonicalCase{"false", false, hex("c2")}, CanonicalCase{"zero", 0, hex("00")},
                      CanonicalCase{"fixint", 127, hex("7f")}, CanonicalCase{"uint8", 128, hex("cc 80")},
                      CanonicalCase{"uint16", 256, hex("cd 01 00")},
                      CanonicalCase{"uint32", 65536, hex("ce 00 01 00 00")},
                      CanonicalCase{"uint64", 4294967296LL, hex("cf 00 00 00 01 00 00 00 00")},
                      CanonicalCase{"neg_fixint", -32, hex("e0")}, CanonicalCase{"int8", -33, hex("d0 df")},
                      CanonicalCase{"int16", -129, hex("d1 ff 7f")},
                      CanonicalCase{"int32", -32769, hex("d2 ff ff 7f ff")},
                      CanonicalCase{"int64_min", INT64_MIN, hex("d3 80 00 00 00 00 00 00 00")},
                      CanonicalCase{"real_whole", 1.0, hex("cb 3f f0 00 00 00 00 00 00")},
                      CanonicalCase{"real_neg_zero", -0.0, hex("cb 80 00 00 00 00 00 00 00")},
                      CanonicalCase{"fixstr", "a", hex("a1 61")},
                      CanonicalCase{"str8", std::string(32, 'a'), concat({hex("d9 20"), repeat('a', 32)})},
                      CanonicalCase{"bin8", Bytes{1, 2}, hex("c4 02 01 02")},
                      CanonicalCase{"vector", Vector2{1.0, -2.0},
                                    hex("d8 02 3f f0 00 00 00 00 00 00 c0 00 00 00 00 00 00 00")},
                      CanonicalCase{"color", Color{-0.0, 0.0, 0.0, 1.0},
                                    concat({hex("c7 20 01"), repeat(0, 24), hex("3f f0 00 00 00 00 00 00")})},
                      CanonicalCase{"array", Array{1, "x"}, hex("92 01 a1 78")},
                      CanonicalCase{"array16", range_array(16),
                                    concat({hex("dc 00 10"), hex("00 01 02 03 04 05 06 07"),
                                            hex("08 09 0a 0b 0c 0d 0e 0f")})},
                      CanonicalCase{"map_in_order", Dictionary{{"b", 1}, {1, "a"}, {"1", 2}},
                                    hex("83 a1 62 01 01 a1 61 a1 31 02")}),
    [](const ::testing::TestParamInfo<CanonicalCase>& info) { return std::string(info.param.name); });

TEST(MsgPackTest, EqualValuesGiveEqualBytes) {
  Dictionary built;
  built["a"] = Array{1, 2};
  built["b"] = Color{0.0, 0.5, 1.0, 1.0};
  // The colour here has -0.0 where the other has 0.0. The two compare equal, so their bytes must
  // agree too, which is why the encoder drops the sign inside colours and vectors.
  Dictionary literal{{"a", Array{1, 2}}, {"b", Color{-0.0, 0.5, 1.0, 1.0}}};
  ASSERT_EQ(Variant(built), Variant(literal));
  EXPECT_EQ(encode_msgpack(built), encode_msgpack(literal));
  EXPECT_EQ(encode_msgpack(Vector2{-0.0, 3.0}), encode_msgpack(Vector2{0.0, 3.0}));
}

TEST(MsgPackTest, AppendKeepsWhatIsThere) {
  Bytes out = hex("ff ee");
  // The new bytes go after ff ee, which shows that the output buffer is neither cleared nor
  // overwritten.
  encode_msgpack_append(Array{1}, out);
  EXPECT_EQ(out, hex("ff ee 91 01"));
}

// The code points on either side of the surrogates are text.
TEST(MsgPackTest, AcceptsTheNeighboursOfTheSurrogates) {
  // These are U+D7FF and U+E000, each a three-byte character behind the header a3, which announces
  // a text of 3 bytes.
  for (const char* bytes : {"a3 ed 9f bf", "a3 ee 80 80"}) {
    DecodeResult result = decode(hex(bytes));
    ASSERT_TRUE(result) << bytes << ": " << result.error();
    EXPECT_EQ(result->as_string().size(), 3u);
  }
}

// ---- Accepted non-canonical input ----

TEST(MsgPackTest, AcceptsLongerFormsAndFloat32) {
  // The encoder would not write these forms, but other writers may. "cd 00 01" spends 16 bits on
  // the number 1, "d0 05" uses a signed form for a positive number, and "ca 3f c0 00 00" is a
  // 32-bit float that widens to 1.5 exactly.
  const struct {
    Bytes bytes;
    Variant value;
  } cases[] = {
      {hex("cd 00 01"), 1},
      {hex("d3 ff ff ff ff ff ff ff ff"), -1},
      {hex("d0 05"), 5},
      {hex("d9 01 61"), "a"},
      {hex("dc 00 01 01"), Array{1}},
      {hex("de 00 01 01 02"), Dictionary{{1, 2}}},
      {hex("ca 3f c0 00 00"), 1.5},
      {hex("c7 10 02 3f f0 00 00 00 00 00 00 40 00 00 00 00 00 00 00"), Vector2{1.0, 2.0}},
  };
  for (const auto& c : cases) {
    DecodeResult result = decode(c.bytes);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, c.value) << c.value.to_display_string();
  }
}

// ---- Rejections ----

struct RejectCase {
  const char* name;
  Bytes bytes;
  std::string error_part;
  DecodeLimits limits = {};
};

// The field is picked by a member pointer, so a table entry can tighten one limit in a single
// expression while the others keep their defaults.
DecodeLimits limits_with(std::size_t DecodeLimits::*field, std::size_t value) {
  DecodeLimits limits;
  limits.*field = value;
  return limits;
}

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class MsgPackReject : public ::testing::TestWithParam<RejectCase> {};

TEST_P(MsgPackReject, AnswersWithAnError) {
  const RejectCase& c = GetParam();
  DecodeResult result = decode(c.bytes, c.limits);
  // Has to stop the test on success, because the next line reads the error, which exists only on
  // failure.
  ASSERT_FALSE(result) << "decoded to " << result->to_display_string();
  EXPECT_NE(result.error().find(c.error_part), std::string::npos) << result.error();
}

// Offsets in messages count from 0, so in "92 01 c1" the bad byte is at 2. In over_total_limit the
// outer array adds 2 elements and the two inner ones 2 each, which makes 6 against a limit of 5,
// although no single array is large. The UTF-8 cases cover overlong forms, surrogates, a character
// cut short by the declared length, and f4 90 80 80, which is U+110000, one past the last code
// point.
INSTANTIATE_TEST_SUITE_P(
    Inputs, MsgPackReject,
    ::testing::Values(
        RejectCase{"empty", {}, "empty"},
        RejectCase{"reserved_type_byte", hex("c1"), "unknown type byte 0xc1"},
        RejectCase{"reserved_type_byte_inside", hex("92 01 c1"), "at byte 2"},
        RejectCase{"uint64_above_int64", hex("cf 80 00 00 00 00 00 00 00"), "above the int64 range"},
        RejectCase{"unknown_ext", hex("d4 05 00"), "unknown extension type 5"},
        RejectCase{"timestamp_ext", hex("d6 ff 00 00 00 00"), "unknown extension type -1"},
        RejectCase{"colour_short", concat({hex("d8 01"), repeat(0, 16)}), "holds 16 bytes instead of 32"},
        RejectCase{"vector_long", concat({hex("c7 20 02"), repeat(0, 32)}), "holds 32 bytes instead of 16"},
        RejectCase{"array_key", hex("81 90 00"), "map key is an array or map"},
        RejectCase{"map_key", hex("81 80 00"), "map key is an array or map"},
        RejectCase{"duplicate_key", hex("82 a1 61 00 a1 61 01"), "duplicate map key a"},
        RejectCase{"bad_utf8_byte", hex("a1 ff"), "UTF-8"},
        RejectCase{"bad_utf8_overlong", hex("a2 c0 80"), "UTF-8"},
        RejectCase{"bad_utf8_surrogate", hex("a3 ed a0 80"), "UTF-8"},
        RejectCase{"bad_utf8_last_surrogate", hex("a3 ed bf bf"), "UTF-8"},
        RejectCase{"bad_utf8_cut", hex("a2 e2 82"), "UTF-8"},
        RejectCase{"bad_utf8_beyond_range", hex("a4 f4 90 80 80"), "UTF-8"},
        RejectCase{"bad_utf8_as_key", hex("81 a1 80 00"), "UTF-8"},
        RejectCase{"trailing", hex("c0 c0"), "1 trailing byte after"},
        RejectCase{"trailing_after_map", hex("81 01 02 00 00 00"), "3 trailing bytes"},
        RejectCase{"array32_huge", hex("dd ff ff ff ff 00"), "larger than the limit"},
        RejectCase{"map32_huge", hex("df ff ff ff ff 00 00"), "larger than the limit"},
        RejectCase{"str32_huge", hex("db ff ff ff ff 61"), "input ends"},
        RejectCase{"bin32_huge", hex("c6 ff ff ff f0 00"), "input ends"},
        RejectCase{"ext32_huge", hex("c9 ff ff ff ff 01"), "input ends"},
        RejectCase{"too_deep", concat({repeat(0x91, 65), hex("c0")}), "nesting deeper than 64"},
        RejectCase{"too_deep_maps", hex("81 01 81 01 81 01 c0"), "nesting deeper than 2",
                   limits_with(&DecodeLimits::max_depth, 2)},
        RejectCase{"over_max_bytes", hex("93 01 02 03"), "larger than the limit of 3",
                   limits_with(&DecodeLimits::max_bytes, 3)},
        RejectCase{"over_container_limit", hex("93 01 02 03"), "array of 3 elements",
                   limits_with(&DecodeLimits::max_container_elements, 2)},
        RejectCase{"over_total_limit", hex("92 92 01 02 92 03 04"), "more than 5 elements in total",
                   limits_with(&DecodeLimits::max_total_elements, 5)},
        RejectCase{"over_string_limit", hex("a3 61 62 63"), "text of 3 bytes",
                   limits_with(&DecodeLimits::max_string_bytes, 2)},
        RejectCase{"over_bytes_limit", hex("c4 03 01 02 03"), "byte string of 3 bytes",
                   limits_with(&DecodeLimits::max_string_bytes, 2)}),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

TEST(MsgPackTest, DepthLimitIsInclusive) {
  // 64 arrays around a nil are accepted, while the too_deep case above has 65 and is refused.
  EXPECT_TRUE(decode(concat({repeat(0x91, 64), hex("c0")})));
  DecodeLimits shallow;
  shallow.max_depth = 0;
  EXPECT_TRUE(decode(hex("01"), shallow));
  // An empty array still opens a level, so a depth limit of 0 lets through plain values alone.
  EXPECT_FALSE(decode(hex("90"), shallow));
}

TEST(MsgPackTest, LimitsAtTheirExactValuesPass) {
  DecodeLimits exact;
  exact.max_bytes = 7;
  exact.max_container_elements = 2;
  exact.max_total_elements = 5;
  exact.max_string_bytes = 1;
  // The input meets each limit exactly: 7 bytes, at most 2 elements in one array, 2 + 2 + 1 = 5
  // elements in total, and a text of 1 byte. One less in any of the four would refuse it.
  EXPECT_TRUE(decode(hex("92 92 01 02 91 a1 61"), exact));
}

TEST(MsgPackTest, EveryPrefixOfAValidEncodingIsRejected) {
  const Bytes full = encode_msgpack(sample_value());
  // Without this check a full encoding that fails to decode would let the loop pass for the wrong
  // reason.
  ASSERT_TRUE(decode(full));
  // Headers announce their counts and lengths up front, so a cut at any point leaves something
  // promised but absent. The first round, with n = 0, covers empty input.
  for (std::size_t n = 0; n < full.size(); ++n) {
    const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(decode(prefix)) << "prefix of " << n << " bytes";
  }
}

TEST(MsgPackTest, HostileNestedHeadersAllocateNothingUpFront) {
  // Nested arrays and maps that each claim four billion entries, then the input stops. With the limits
  // lifted, holding room for what the headers claim would fail (or trip the sanitizer) long before the
  // missing elements are noticed.
  Bytes bytes;
  // Maps and arrays alternate, starting with a map. The map header carries the extra byte 01 as
  // its first key, so that the next header becomes its value. 32 levels stay below the default
  // depth limit of 64, so depth is not what stops the decoder.
  for (int i = 0; i < 32; ++i) {
    const Bytes header = hex(i % 2 ? "dd ff ff ff ff" : "df ff ff ff ff 01");
    bytes.insert(bytes.end(), header.begin(), header.end());
  }
  DecodeLimits lifted;
  lifted.max_container_elements = std::numeric_limits<std::size_t>::max();
  lifted.max_total_elements = std::numeric_limits<std::size_t>::max();
  DecodeResult result = decode(bytes, lifted);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("input ends"), std::string::npos) << result.error();

  // With the default limits the first declared count is refused.
  result = decode(bytes);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("larger than the limit"), std::string::npos) << result.error();

  // Lifts the limit for one container but keeps the default total, to show that the total alone is
  // enough to refuse the declared count.
  DecodeLimits wide;
  wide.max_container_elements = std::numeric_limits<std::size_t>::max();
  result = decode(bytes, wide);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("elements in total"), std::string::npos) << result.error();
}

// ---- Random and mutated input ----

// Every input either fails with an error or decodes to a value that re-encodes canonically. Colours and
// vectors with NaN components never compare equal, so the round trip is checked on the bytes.
void check_decodes_safely(const Bytes& input) {
  DecodeResult result = decode(input);
  if (!result) {
    EXPECT_FALSE(result.error().empty());
    return;
  }
  // The input itself is no use for comparison, because accepted bytes may use longer forms: a
  // 32-bit float comes back as a 64-bit one. The first re-encoding is canonical, so a second pass
  // must reproduce it exactly.
  const Bytes canonical = encode_msgpack(*result);
  DecodeResult again = decode(canonical);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(encode_msgpack(*again), canonical);
}

TEST(MsgPackTest, RandomAndMutatedInputNeverCrashes) {
  // A fixed seed gives the same sequence of inputs on each run, so a failing one can be reached
  // again.
  std::mt19937_64 rng(20240611);
  // Bytes that start structures are drawn more often, so random input gets past the first byte.
  const Bytes interesting =
      hex("90 91 9f 80 81 8f a0 a1 bf c0 c1 c2 c3 c4 c7 c9 ca cb cc cf d0 d3 d4 d8 d9 db dc "
          "dd de df e0 ff 7f 00 01 02");
  // Half of the draws come from the list above and the other half from the full range of byte
  // values.
  auto random_byte = [&] {
    return (rng() % 2) ? interesting[rng() % interesting.size()] : static_cast<std::uint8_t>(rng());
  };
  for (int i = 0; i < 3000; ++i) {
    // Lengths run from 0 to 47, so empty input is drawn as well.
    Bytes input(rng() % 48);
    for (auto& b : input) b = random_byte();
    check_decodes_safely(input);
  }

  // Starting from a valid encoding lets the damage land deep inside nested structures, where
  // purely random bytes seldom get.
  const Bytes base = encode_msgpack(sample_value());
  for (int i = 0; i < 2000; ++i) {
    Bytes input = base;
    const int edits = 1 + static_cast<int>(rng() % 4);
    // The check for empty input keeps the modulo below from dividing by zero after erasures.
    for (int e = 0; e < edits && !input.empty(); ++e) {
      const std::size_t at = rng() % input.size();
      switch (rng() % 4) {
        case 0:
          input[at] = random_byte();
          break;
        case 1:
          // Flips one bit, which often leaves a valid header with another meaning: 0x92 with its
          // lowest bit flipped is 0x93, an array that now claims three elements instead of two.
          input[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
          break;
        case 2:
          // Removing or inserting a byte shifts what follows, so the declared lengths no longer
          // match the content.
          input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        default:
          input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), random_byte());
          break;
      }
    }
    check_decodes_safely(input);
  }
}

}  // namespace
}  // namespace engine
