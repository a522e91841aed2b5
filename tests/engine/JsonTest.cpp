/*
 * Checks the JSON reader and writer against tables of texts and values, then against random and
 * damaged text. Reading turns text into a Variant or an error message, and writing turns a Variant
 * back into text, so many tests feed one into the other and compare the ends. JSON has text keys
 * only, so the key tests cover how integer keys are written as text and brought back by
 * keys_to_ints.
 */
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "engine/Log.h"

namespace engine {
namespace {

// A failed parse is recorded with its text and error, then a null Variant is returned, so the
// calling test carries on and may report a second mismatch.
Variant parsed(std::string_view text) {
  JsonResult result = parse_json(text);
  EXPECT_TRUE(result) << text << ": " << result.error();
  return result ? *result : Variant();
}

// Depth 2 gives "[[]]", so the depth equals the number of open arrays at the innermost point.
std::string nested_arrays(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

// ---- Reading ----

struct ReadCase {
  const char* text;
  Variant value;
};

TEST(JsonTest, ReadsEachKindOfValue) {
  const ReadCase cases[] = {
      {"null", Variant()},
      {" true ", true},
      {"1", 1},
      {"-0", 0},
      {"1.0", 1.0},
      {"-0.0", -0.0},
      {"1e2", 100.0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"18446744073709551615", 18446744073709551615.0},  // above int64: a real, not a clamped whole number
      {"\"h\\u00e9 \\ud834\\udd1e\"", "h\xc3\xa9 \xf0\x9d\x84\x9e"},
      {"[1, [2.5, {}], []]", Array{1, Array{2.5, Dictionary{}}, Array{}}},
      {"{\"b\": 1, \"a\": {\"c\": null}}", Dictionary{{"b", 1}, {"a", Dictionary{{"c", nullptr}}}}},
      {"{\"a\": 1, \"b\": 2, \"a\": 3}", Dictionary{{"a", 3}, {"b", 2}}},
  };
  for (const ReadCase& c : cases) {
    Variant v = parsed(c.text);
    // The kind is checked apart from the value because it hangs on the spelling: "1" must be an
    // integer and "1.0" a real.
    EXPECT_EQ(v.type(), c.value.type()) << c.text;
    EXPECT_EQ(v, c.value) << c.text << " read as " << v.to_display_string();
  }
}

TEST(JsonTest, ObjectsKeepTheirOrderAndTextKeys) {
  Variant v = parsed(R"({"2": "b", "1": "a", "z": 0})");
  const std::vector<Variant> keys = v.as_dictionary().keys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], Variant("2"));
  EXPECT_EQ(keys[1], Variant("1"));
  EXPECT_EQ(keys[2], Variant("z"));
}

struct BadCase {
  const char* name;
  std::string text;
  std::string error_part;
};

// The position case counts from 1: on the second line two spaces, the quoted a, the colon and a
// space fill columns 1 to 7, so the stray comma is at column 8. In too_deep_object the object is
// level 1 and the 64 arrays inside it reach level 65.
TEST(JsonTest, BadInputGivesAClearError) {
  const BadCase cases[] = {
      {"empty", "", "line 1, column 1"},
      {"cut", "[1,", "unexpected end of input"},
      {"position", "{\n  \"a\": ,\n}", "line 2, column 8"},
      {"literal", "tru", "invalid literal"},
      {"trailing", "1 2", "expected end of input"},
      {"bad_utf8", "\"\xff\"", "UTF-8"},
      {"overflow", "[1e999]", "number overflow"},
      {"overflow_position", "[\n1e999]", "line 2"},
      {"too_deep", nested_arrays(65), "nesting deeper than 64 levels"},
      {"too_deep_object", std::string(70, ' ') + "{\"a\":" + nested_arrays(64) + "}",
       "nesting deeper than 64"},
  };
  for (const BadCase& c : cases) {
    JsonResult result = parse_json(c.text);
    ASSERT_FALSE(result) << c.name;
    EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.name << ": " << result.error();
    // Messages must not carry the exception prefix of the underlying JSON library.
    EXPECT_EQ(result.error().find("json.exception"), std::string::npos) << result.error();
    // Holds even for bad_utf8, so an offending byte such as 0xff may not be copied raw into the
    // message.
    for (char ch : result.error()) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << c.name << ": unprintable byte";
  }
}

TEST(JsonTest, LimitsAreInclusive) {
  EXPECT_TRUE(parse_json(nested_arrays(64)));
  // With a depth limit of 0 a plain number still passes, while an empty array already opens a
  // level and is refused.
  EXPECT_TRUE(parse_json("7", 64u << 20, 0));
  EXPECT_FALSE(parse_json("[]", 64u << 20, 0));
  EXPECT_TRUE(parse_json("[1]", 3));
  // The text is 4 bytes long, and the trailing space counts towards the size limit like any other
  // byte.
  JsonResult big = parse_json("[1] ", 3);
  ASSERT_FALSE(big);
  EXPECT_NE(big.error().find("larger than the limit of 3"), std::string::npos) << big.error();
}

// ---- Writing ----

struct WriteCase {
  const char* name;
  Variant value;
  std::string text;
};

// A whole real keeps its ".0" so that it reads back as a real. NaN and infinity have no JSON form
// and become null, and a byte that is not UTF-8 becomes the three bytes of U+FFFD.
TEST(JsonTest, WritesValuesSoThatTheirKindSurvives) {
  const WriteCase cases[] = {
      {"int", 1, "1"},
      {"whole_real", 1.0, "1.0"},
      {"neg_zero", -0.0, "-0.0"},
      {"big_real", 1e20, "1e+20"},
      {"fraction", 0.1, "0.1"},
      {"nan", std::nan(""), "null"},
      {"infinity", -std::numeric_limits<double>::infinity(), "null"},
      {"color", Color{1.0, 0.5, 0.0, 1.0}, R"({"r":1.0,"g":0.5,"b":0.0,"a":1.0})"},
      {"vector", Vector2{-2.0, 3.5}, R"({"x":-2.0,"y":3.5})"},
      {"bytes", Bytes{0, 255}, "[0,255]"},
      {"keys", Dictionary{{2, "a"}, {1.5, "b"}, {true, "c"}, {nullptr, "d"}, {"t", "e"}},
       R"({"2":"a","1.5":"b","true":"c","null":"d","t":"e"})"},
      {"bad_utf8_replaced", "a\xff", "\"a\xef\xbf\xbd\""},
      {"nested", Array{Dictionary{{"a", Array{}}}, Dictionary{}}, R"([{"a":[]},{}])"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(to_json_text(c.value), c.text) << c.name;
}

TEST(JsonTest, IndentedForm) {
  EXPECT_EQ(to_json_text(Dictionary{{"a", Array{1}}}, 2), "{\n  \"a\": [\n    1\n  ]\n}");
}

TEST(JsonTest, KeysThatWriteAlikeKeepTheLaterEntry) {
  LogCapture capture;
  // Integer 1 and text "1" both write as "1". The later value wins but takes the place of the
  // first entry, ahead of x, and the clash is logged with the key.
  EXPECT_EQ(to_json_text(Dictionary{{1, "int"}, {"x", 0}, {"1", "text"}}), R"({"1":"text","x":0})");
  EXPECT_TRUE(capture.contains("\"1\""));
}

TEST(JsonTest, RoundTripsJsonShapedValues) {
  // These values use text keys and finite numbers, since other keys turn into text and NaN turns
  // into null, which would not come back equal.
  const Variant values[] = {
      Dictionary{{"name", "h\xc3\xa9"}, {"hp", 1000}, {"speed", 1.0}, {"ratio", -0.0}, {"tiny", 5e-324}},
      Array{INT64_MIN, INT64_MAX, 0.1, 1e300, Array{}, Dictionary{}, nullptr, false},
      Dictionary{{"deep", Array{Array{Array{Dictionary{{"k", Array{1, 2.0, "3"}}}}}}}},
  };
  for (const Variant& v : values) {
    for (int indent : {-1, 2}) {
      const std::string text = to_json_text(v, indent);
      EXPECT_EQ(parsed(text), v) << text;
    }
    EXPECT_EQ(from_json(to_json(v)), v);
  }
}

// ---- Keys ----

TEST(JsonTest, KeysToIntsConvertsOnlyCanonicalDecimalTexts) {
  Dictionary source{{"1", "a"},
                    {"-3", "b"},
                    {"01", "c"},
                    {"+1", "d"},
                    {"-0", "e"},
                    {"1.0", "f"},
                    {"", "g"},
                    {" 2", "h"},
                    {"x", "i"},
                    {"9223372036854775807", "j"},
                    {"9223372036854775808", "k"},
                    {7, "l"}};
  // A key converts when it is exactly what the integer itself would write. "01", "+1" and "-0" are
  // other spellings, and 9223372036854775808 is one above the int64 maximum, so they stay text.
  // The order of entries is kept.
  Dictionary out = keys_to_ints(source);
  const Variant expected_keys[] = {
      1, -3, "01", "+1", "-0", "1.0", "", " 2", "x", INT64_MAX, "9223372036854775808", 7};
  ASSERT_EQ(out.size(), std::size(expected_keys));
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out.keys()[i].type(), expected_keys[i].type()) << i;
    EXPECT_EQ(out.keys()[i], expected_keys[i]) << i;
  }
  EXPECT_EQ(out.get(-3).as_string(), "b");
}

TEST(JsonTest, KeysToIntsLosesNothingOnCollisionAndIsShallow) {
  Dictionary inner{{"5", 0}};
  Dictionary source{{"1", "text"}, {1, "int"}, {"2", inner}};
  Dictionary out = keys_to_ints(source);
  ASSERT_EQ(out.size(), 3u);
  // Converting "1" would overwrite the integer key 1 that is already there, so it stays text. "2"
  // is free and converts, but the "5" inside its value is not touched.
  EXPECT_EQ(out.get("1").as_string(), "text");
  EXPECT_EQ(out.get(1).as_string(), "int");
  EXPECT_TRUE(out.get(2).as_dictionary().has("5"));
  EXPECT_EQ(source.size(), 3u);
  EXPECT_TRUE(source.has("2"));  // the source stays as it was
}

// Writing turns the outer keys 1 and 2 into text, and keys_to_ints restores them. One shallow call
// is enough because the inner dictionaries have text keys.
TEST(JsonTest, SidesSurviveATripThroughText) {
  Dictionary frames{{1, Dictionary{{"action", "Jump"}}}, {2, Dictionary{{"action", "Block"}}}};
  Variant back = parsed(to_json_text(frames));
  EXPECT_EQ(Variant(keys_to_ints(back.as_dictionary())), Variant(frames));
}

// ---- Random and mutated input ----

TEST(JsonTest, RandomAndMutatedTextNeverCrashes) {
  // The fixed seed makes each run produce the same inputs, so a failure can be repeated.
  std::mt19937_64 rng(77);
  const std::string alphabet = "{}[]:,\"\\ 0123456789.eE+-tfnulrsa\n\xc3\xa9\xff";
  const std::string base = to_json_text(Dictionary{{"a", Array{1, -2.5, "x\\y", true, nullptr}},
                                                   {"b", Dictionary{{"c", 1e10}, {"d", Array{}}}}});
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    if (i % 2 == 0) {
      text.resize(rng() % 40);
      for (char& c : text) c = alphabet[rng() % alphabet.size()];
    } else {
      text = base;
      // The bound is drawn again at each check, which gives one to three edits. The base text is
      // far longer than that, so erasing cannot empty it and the modulo below has no zero divisor.
      for (int e = 0; e < 1 + static_cast<int>(rng() % 3); ++e) {
        const std::size_t at = rng() % text.size();
        if (rng() % 2) {
          text[at] = alphabet[rng() % alphabet.size()];
        } else {
          text.erase(at, 1);
        }
      }
    }
    JsonResult result = parse_json(text);
    if (!result) {
      EXPECT_FALSE(result.error().empty()) << text;
      continue;
    }
    // Whatever was accepted must survive being written and read again. This can hold for numbers
    // because overflowing ones are refused, so no infinity gets in to be written as null.
    EXPECT_EQ(parsed(to_json_text(*result)), *result) << text;
  }
}

}  // namespace
}  // namespace engine
