/*
 * Checks the rules of Variant, Array and Dictionary that other code leans on: strict types in keys
 * and equality, insertion order, shared containers and forgiving conversions. Dictionary lookups
 * are repeated while entries are added, copied and erased, since positions shift underneath them.
 * Conversions are tested apart from equality because to_int accepts what a comparison must keep
 * distinct.
 */
#include "engine/Variant.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace engine {
namespace {

TEST(VariantTest, KeysAreTypeStrict) {
  Dictionary d;
  d[1] = "int";
  d[1.0] = "real";
  d["1"] = "text";
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d.get(1).as_string(), "int");
  EXPECT_EQ(d.get(1.0).as_string(), "real");
  EXPECT_EQ(d.get("1").as_string(), "text");
  // The key 1 is present, yet true must not find it.
  EXPECT_FALSE(d.has(true));
}

TEST(VariantTest, DictionaryKeepsInsertionOrderAcrossErase) {
  Dictionary d{{"b", 1}, {"a", 2}, {"c", 3}};
  // Taking "a" out of b, a, c moves "c" from position 2 to 1, and the new "z" goes to the end.
  d.erase("a");
  d["z"] = 4;
  std::vector<Variant> keys = d.keys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], Variant("b"));
  EXPECT_EQ(keys[1], Variant("c"));
  EXPECT_EQ(keys[2], Variant("z"));
  // The index must follow the shifted entries.
  EXPECT_EQ(d.get("c").as_int(), 3);
  EXPECT_EQ(d.get("z").as_int(), 4);
}

// Lookups stay right while a dictionary grows past the size where it starts keeping an index, shrinks
// below it again, and is copied at either size; keys of different types never meet.
TEST(VariantTest, LookupsHoldAtEverySize) {
  for (int count : {0, 1, 8, 9, 10, 40}) {
    SCOPED_TRACE(count);
    Dictionary d;
    // Every round adds an integer key and its text twin, so the sizes reached are 0, 2, 16, 18, 20
    // and 80.
    for (int i = 0; i < count; ++i) {
      d[i] = i * 10;
      d[std::to_string(i)] = std::to_string(i);
    }
    const Dictionary copy = d.duplicate(true);
    for (const Dictionary* seen : std::initializer_list<const Dictionary*>{&d, &copy}) {
      ASSERT_EQ(seen->size(), static_cast<std::size_t>(count) * 2);
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(seen->get(i), Variant(i * 10));
        EXPECT_EQ(seen->get(std::to_string(i)), Variant(std::to_string(i)));
        // The same number as a real is a different key and has to miss, whichever way the lookup
        // is done.
        EXPECT_FALSE(seen->has(static_cast<double>(i)));
      }
      EXPECT_FALSE(seen->has(count));
    }
    // Erasing from the front shifts every later entry; each must still be found where it now is.
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(d.erase(i));
      EXPECT_FALSE(d.has(i));
      if (i + 1 < count) {
        EXPECT_EQ(d.get(i + 1), Variant((i + 1) * 10));
      }
      // The last text key lies at the far end, so every erase moves it; it is never erased itself.
      EXPECT_EQ(d.get(std::to_string(count - 1)), Variant(std::to_string(count - 1)));
    }
    EXPECT_EQ(d.size(), static_cast<std::size_t>(count));
    // -1 was not used before, so it must be appended behind the remaining text keys.
    d[-1] = "back";
    EXPECT_EQ(d.keys().back(), Variant(-1));
    EXPECT_EQ(d.get(-1), Variant("back"));
  }
}

TEST(VariantTest, ContainersShareUntilDuplicated) {
  Dictionary inner{{"hp", 100}};
  Array list{Variant(inner)};
  Variant shared = list;
  Variant deep = Variant(list).duplicate(true);

  // The write goes through the first handle after the list was built. The shared list sees 5,
  // while the deep copy made beforehand keeps 100.
  inner["hp"] = 5;
  EXPECT_EQ(shared.as_array()[0].as_dictionary().get("hp").as_int(), 5);
  EXPECT_EQ(deep.as_array()[0].as_dictionary().get("hp").as_int(), 100);
  EXPECT_NE(shared, deep);
}

TEST(VariantTest, EqualityIsTypeStrict) {
  EXPECT_NE(Variant(1), Variant(1.0));
  EXPECT_NE(Variant(0), Variant(false));
  EXPECT_NE(Variant(), Variant(0));
  EXPECT_EQ(Variant(Array{1, "a"}), Variant(Array{1, "a"}));
  // Equality of dictionaries includes the order of their entries, not just their contents.
  EXPECT_NE(Variant(Dictionary{{"a", 1}, {"b", 2}}), Variant(Dictionary{{"b", 2}, {"a", 1}}));
}

TEST(VariantTest, LenientConversions) {
  struct Case {
    Variant value;
    std::int64_t as_int;
  };
  // The fallback handed to to_int is -1, which is what "x" and nil give. Fractions are cut towards
  // zero, so -3.9 becomes -3, and 1e30 stops at the largest integer.
  const Case cases[] = {{Variant(3.9), 3},     {Variant(-3.9), -3},       {Variant("42"), 42},
                        {Variant("-2.5"), -2}, {Variant(true), 1},        {Variant("x"), -1},
                        {Variant(), -1},       {Variant(1e30), INT64_MAX}};
  for (const Case& c : cases) EXPECT_EQ(c.value.to_int(-1), c.as_int) << c.value.to_display_string();
  EXPECT_TRUE(Variant("true").to_bool());
  EXPECT_DOUBLE_EQ(Variant("0.25").to_real(), 0.25);
}

TEST(VariantTest, UnsignedSaturates) {
  EXPECT_EQ(Variant(std::size_t{7}).as_int(), 7);
  // A plain cast of this value would turn it into -1.
  EXPECT_EQ(Variant(~0ULL).as_int(), INT64_MAX);
}

}  // namespace
}  // namespace engine
