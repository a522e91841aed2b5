/*
 * Holds value_hash to recorded numbers and to the rules that give those numbers meaning. The
 * golden table fixes the results, while the other tests compare values with one another: the
 * integer and text shortcuts and the streaming builders must reach the same hash as a finished
 * Variant. Kind, order and length have to separate values, whereas storage, the sign of zero and
 * the sign of a NaN must not.
 */
#include "engine/ValueHash.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace engine {
namespace {

// Frozen: replays seed their generators from these hashes. A change here breaks every stored replay.
TEST(ValueHashTest, GoldenValues) {
  struct Case {
    const char* name;
    Variant value;
    std::uint32_t hash;
  };
  // The text rows sit on both sides of a word boundary: "abcdefgh" fills eight bytes exactly and
  // "abcdefghi" spills one byte into the next word.
  const Case cases[] = {
      {"nil", Variant(), 0xd0e7c1aeu},
      {"false", false, 0xc4617c3fu},
      {"true", true, 0x98d40350u},
      {"0", 0, 0x512c03d7u},
      {"1", 1, 0x8376ed45u},
      {"-1", -1, 0x644a416cu},
      {"int max", std::numeric_limits<std::int64_t>::max(), 0x886a7978u},
      {"int min", std::numeric_limits<std::int64_t>::min(), 0xeee5bdd4u},
      {"1.0", 1.0, 0x9acdd046u},
      {"0.0", 0.0, 0xa2c063e6u},
      {"-2.5", -2.5, 0xe76b8e36u},
      {"text 1", "1", 0x8dd0a3ceu},
      {"empty text", "", 0x3bb417d1u},
      {"P1", "P1", 0x34a011edu},
      {"one full word", "abcdefgh", 0xdad3a916u},
      {"word and a byte", "abcdefghi", 0xf214ab82u},
      {"utf8", "n\xc3\xa9", 0xb07b83f7u},
      {"bytes", Bytes{1, 2, 3}, 0x3ed4735eu},
      {"list", Array{1, "a", Variant()}, 0x6e6657bdu},
      {"dictionary", Dictionary{{"x", "0.8"}, {"y", "-1.5"}}, 0x2d6ffca6u},
      {"colour", Color{1.0, 0.5, 0.0, 1.0}, 0x15e308cdu},
      {"vector", Vector2{3.0, -4.0}, 0xc3742052u},
      {"nested", Dictionary{{"a", Array{1, 2}}, {"b", Dictionary{{"c", true}}}}, 0xfb986d4du},
  };
  for (const Case& c : cases) EXPECT_EQ(value_hash(c.value), c.hash) << c.name;
}

TEST(ValueHashTest, FastPathsAgreeWithTheVariantHash) {
  // 2^40 has nothing in its low 32 bits, so a shortcut that narrowed n would hash it like 0 and
  // disagree here.
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-7}, std::int64_t{1} << 40,
                         std::numeric_limits<std::int64_t>::min()}) {
    EXPECT_EQ(value_hash_int(n), value_hash(Variant(n))) << n;
  }
  // An empty text, one shorter than a word, and one of 28 bytes, which is three full words and
  // four bytes over.
  for (const char* text : {"", "P2", "a longer text spanning words"}) {
    EXPECT_EQ(value_hash_text(text), value_hash(Variant(text))) << text;
  }
}

// Hashing a list or dictionary part by part gives what hashing the built value gives.
TEST(ValueHashTest, StreamedContainersAgreeWithTheBuiltOnes) {
  const Array lists[] = {Array{}, Array{1, "a", Variant()}, Array{Array{1, 2}, Dictionary{{"c", true}}}};
  for (const Array& list : lists) {
    // The length goes in before any item, items follow in list order, and finish comes last.
    ValueHashList streamed(list.size());
    for (const Variant& item : list) streamed.add(value_hash(item));
    EXPECT_EQ(streamed.finish(), value_hash(list)) << list.size();
  }
  const Dictionary dictionaries[] = {Dictionary{}, Dictionary{{"x", "0.8"}, {"y", "-1.5"}},
                                     Dictionary{{"a", Array{1, 2}}, {2, Dictionary{{"c", true}}}}};
  for (const Dictionary& dictionary : dictionaries) {
    ValueHashDictionary streamed(dictionary.size());
    // A nested value enters by its own finished hash, so a parent can be streamed without holding
    // its children.
    for (const auto& [key, value] : dictionary) streamed.add(value_hash(key), value_hash(value));
    EXPECT_EQ(streamed.finish(), value_hash(dictionary)) << dictionary.size();
  }
}

TEST(ValueHashTest, KindsStayApart) {
  // Same "content", different kinds: none may collide.
  const Variant values[] = {1, 1.0, "1", true, Bytes{'1'}, Array{1}, Dictionary{{1, Variant()}}};
  // Starting j after i tests every unordered pair once: 21 pairs for the seven values.
  for (std::size_t i = 0; i < std::size(values); ++i) {
    for (std::size_t j = i + 1; j < std::size(values); ++j) {
      EXPECT_NE(value_hash(values[i]), value_hash(values[j]))
          << values[i].to_display_string() << " vs " << values[j].to_display_string();
    }
  }
  EXPECT_NE(value_hash(0), value_hash(Variant()));
  EXPECT_NE(value_hash(false), value_hash(0));
}

// The two-argument std::string constructor is needed for the trailing zero byte, because a plain
// literal would end at it and compare "a" with itself.
TEST(ValueHashTest, OrderAndLengthMatter) {
  EXPECT_NE(value_hash(Array{1, 2}), value_hash(Array{2, 1}));
  EXPECT_NE(value_hash(Dictionary{{"a", 1}, {"b", 2}}), value_hash(Dictionary{{"b", 2}, {"a", 1}}));
  // Keys and values must not be interchangeable.
  EXPECT_NE(value_hash(Dictionary{{"a", "b"}}), value_hash(Dictionary{{"b", "a"}}));
  // The zero padding of the last word must not hide a trailing zero byte.
  EXPECT_NE(value_hash_text(std::string("a\0", 2)), value_hash_text("a"));
  EXPECT_NE(value_hash(Array{}), value_hash(Array{Variant(Array{})}));
}

TEST(ValueHashTest, ContentNotIdentity) {
  Array shared{1, 2};
  const Variant a = Array{Variant(shared), "x"};
  const Variant b = Variant(a).duplicate(true);
  // Without this check the equal hashes below could come from both values sharing one list.
  EXPECT_FALSE(a.as_array().same_storage(b.as_array()));
  EXPECT_EQ(value_hash(a), value_hash(b));
}

TEST(ValueHashTest, RealsAreCanonical) {
  // The two zeros compare equal but differ in their sign bit, so hashing the raw bits would split
  // them.
  EXPECT_EQ(value_hash(-0.0), value_hash(0.0));
  const double quiet = std::numeric_limits<double>::quiet_NaN();
  // Negating a NaN flips its sign bit and leaves it a NaN.
  EXPECT_EQ(value_hash(quiet), value_hash(-quiet));
  EXPECT_EQ(value_hash(Vector2{-0.0, 1.0}), value_hash(Vector2{0.0, 1.0}));
}

TEST(ValueHashTest, NeighbouringSeedsSpreadOut) {
  // Seeds taken from consecutive ticks must not give hashes that differ in a few low bits only.
  int total_changed_bits = 0;
  for (std::int64_t tick = 0; tick < 256; ++tick) {
    // The XOR leaves a one for each bit that changed between two neighbouring ticks, and popcount
    // counts them.
    total_changed_bits += std::popcount(value_hash_int(tick) ^ value_hash_int(tick + 1));
  }
  // Well mixed 32-bit hashes differ in about 16 bits, so the sum should be near 256 * 16 = 4096.
  // The bounds allow 3584 to 4608.
  const double mean = total_changed_bits / 256.0;
  EXPECT_GT(mean, 14.0);
  EXPECT_LT(mean, 18.0);
}

}  // namespace
}  // namespace engine
