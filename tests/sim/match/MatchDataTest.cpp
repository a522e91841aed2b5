/*
 * Pins down which match records parse_match_data accepts, which values it rewrites and which error
 * it gives for the rest. Each case starts from the fixture's match_data record and changes a few
 * keys, so the outcome can be traced to the keys touched. Refusals run as one parameterized test
 * over a table of records and their exact error texts; accepted records are checked field by field
 * in the plain tests that follow. Parsed values are read through the result, so those tests assert
 * ok() first and stop there on a refusal.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Variant.h"
#include "sim/match/GameFixture.h"
#include "sim/match/MatchData.h"

namespace sim {
namespace {

using engine::Dictionary;
using engine::Variant;

// The value is a Variant so that a case can hand over a wrong type, such as the text "7" for seed,
// or a null.
Dictionary with(const std::string& key, const Variant& value) {
  Dictionary record = test::GameWorld::match_data();
  record.set(key, value);
  return record;
}

// For the refusal cases the key must be one the parser insists on; without an optional key the
// record would still parse and the case would fail.
Dictionary without(const std::string& key) {
  Dictionary record = test::GameWorld::match_data();
  record.erase(key);
  return record;
}

// The label becomes part of the test's name, so labels must be unique and hold only letters,
// digits and spaces. The error is the full text expected, starting with the key at fault.
struct BadRecord {
  const char* what;
  Dictionary record;
  const char* error;
};

class MatchDataRefusalTest : public ::testing::TestWithParam<BadRecord> {};

// The whole message is compared, not just the key, so rewording an error in the parser means
// changing its row in the table too.
TEST_P(MatchDataRefusalTest, IsRefusedNamingTheKey) {
  const MatchDataResult result = parse_match_data(GetParam().record);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error(), GetParam().error);
}

// Replaces both sides with side 1 alone. The key itself is present, so the error has to come from
// the check of each side and name side 2.
Dictionary one_side_missing() {
  Dictionary record = test::GameWorld::match_data();
  record.set("selected_characters", Dictionary{{std::int64_t{1}, Dictionary{{"name", "Tester"}}}});
  return record;
}

// Side 1 is valid, so the parser must get past it to side 2. There the name is present but is the
// number 5, which has to be reported as a wrong type rather than as missing.
Dictionary nameless_side() {
  Dictionary record = test::GameWorld::match_data();
  Dictionary characters{{std::int64_t{1}, Dictionary{{"name", "Tester"}}},
                        {std::int64_t{2}, Dictionary{{"name", 5}}}};
  record.set("selected_characters", characters);
  return record;
}

// The rows separate wrong type, wrong content and wrong range. For global_gravity_modifier the
// real 1.5 fails on type, while "heavy" is a text and fails on content. The text "10" for
// starting_meter reads as a decimal and fails only on the range 0..9. 1e300 has no fraction but
// lies far beyond the int64_t limit of about 9.2e18, so it gets a different message from 7.5.
INSTANTIATE_TEST_SUITE_P(
    Records, MatchDataRefusalTest,
    ::testing::Values(
        BadRecord{"no characters", without("selected_characters"), "selected_characters: missing"},
        BadRecord{"one side", one_side_missing(), "selected_characters: side 2: missing"},
        BadRecord{"nameless", nameless_side(),
                  "selected_characters: side 2: \"name\" must be a text, got a whole number"},
        BadRecord{"no seed", without("seed"), "seed: missing"},
        BadRecord{"no stage", without("stage_width"), "stage_width: missing"},
        BadRecord{"text seed", with("seed", "7"), "seed: expected a whole number, got a text"},
        BadRecord{"text length", with("game_length", "long"),
                  "game_length: expected a whole number, got a text"},
        BadRecord{"number flag", with("clashing_enabled", 1),
                  "clashing_enabled: expected a flag, got a whole number"},
        BadRecord{"negative distance", with("char_distance", -5), "char_distance: -5 is outside 0..50000"},
        BadRecord{"zero length", with("game_length", 0), "game_length: 0 is outside 1..864000"},
        BadRecord{"health 0", with("p1_starting_health", 0), "p1_starting_health: 0 is outside 1..100"},
        BadRecord{"health 101", with("p2_starting_health", 101), "p2_starting_health: 101 is outside 1..100"},
        BadRecord{"ten bars", with("starting_meter", "10"), "starting_meter: 10 is outside 0..9"},
        BadRecord{"bad decimal", with("global_gravity_modifier", "heavy"),
                  "global_gravity_modifier: \"heavy\" is no decimal number"},
        BadRecord{"real gravity", with("global_gravity_modifier", 1.5),
                  "global_gravity_modifier: expected a decimal text, got a real number"},
        BadRecord{"infinite", with("char_height", Variant(1e300)),
                  "char_height: 1e+300 is no usable whole number"},
        BadRecord{"styles list", with("selected_styles", engine::Array{}),
                  "selected_styles: expected a dictionary, got a list"},
        // Reals with a fraction are refused alike for every whole-number key.
        BadRecord{"fractional width", with("stage_width", 7.5),
                  "stage_width: expected a whole number, got 7.5"},
        BadRecord{"fractional seed", with("seed", 7.5), "seed: expected a whole number, got 7.5"},
        BadRecord{"fractional length", with("game_length", 600.25),
                  "game_length: expected a whole number, got 600.25"},
        BadRecord{"fractional distance", with("char_distance", 7.5),
                  "char_distance: expected a whole number, got 7.5"},
        BadRecord{"fractional combo limit", with("di_combo_limit", 2.5),
                  "di_combo_limit: expected a whole number, got 2.5"},
        BadRecord{"unknown timer", with("timer_mode", "fast"),
                  "timer_mode: \"fast\" is none of \"default\", \"none\", \"chess\", \"increment\""},
        BadRecord{"number timer", with("timer_mode", 2), "timer_mode: expected a text, got a whole number"},
        BadRecord{"text turn time", with("turn_time", "30"),
                  "turn_time: expected a whole number, got a text"},
        BadRecord{"negative increment", with("increment_per_turn", -5),
                  "increment_per_turn: -5 is outside 0..86400"},
        BadRecord{"user data list", with("user_data", engine::Array{}),
                  "user_data: expected a dictionary, got a list"},
        BadRecord{"number name", with("user_data", Dictionary{{"p1", 5}}),
                  "user_data: \"p1\": expected a text, got a whole number"},
        BadRecord{"named colour", with("user_data", Dictionary{{"p2_color", "red"}}),
                  "user_data: \"p2_color\": expected six hexadecimal digits, got \"red\""},
        BadRecord{"mod data text", with("mod_data", "mods"), "mod_data: expected a dictionary, got a text"}),
    [](const ::testing::TestParamInfo<BadRecord>& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter's name, so "health
      // 101" becomes "health_101". The edit is made on a copy, as the label is a string literal.
      std::string name = info.param.what;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// Numbers that went through JSON text may come back as reals. A real without a fraction must count
// as the whole number, unlike the fractional ones in the refusal table.
TEST(MatchDataTest, WholeRealsFromJsonTextAreCastAndKeptAsWholeNumbers) {
  Dictionary record = test::GameWorld::match_data();
  const std::vector<std::pair<const char*, std::int64_t>> keys = {
      {"stage_width", 1100},     {"game_length", 1200},      {"char_distance", 200},
      {"char_height", 50},       {"ceiling_height", 400},    {"seed", 42},
      {"turn_time", 30},         {"increment_per_turn", 10}, {"di_combo_limit", 3},
      {"p1_starting_health", 80}};
  // Stores 1100 as 1100.0, and so on for each key.
  for (const auto& [key, n] : keys) record.set(key, static_cast<double>(n));
  record.set("timer_mode", "increment");
  // The mixed case of "aca2FF" shows that hexadecimal digits are taken in either case.
  record.set("user_data", Dictionary{{"p1", "Ann"}, {"p2", "Bo"}, {"p1_color", "aca2FF"}});
  record.set("mod_data", Dictionary());
  const MatchDataResult result = parse_match_data(record);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->stage_width, 1100);
  EXPECT_EQ(result->game_length, 1200);
  EXPECT_EQ(result->char_distance, 200);
  EXPECT_EQ(result->char_height, 50);
  EXPECT_EQ(result->ceiling_height, 400);
  EXPECT_EQ(result->seed, 42);
  EXPECT_EQ(result->turn_time, 30);
  EXPECT_EQ(result->timer_mode, "increment");
  // Covers the cast inside the kept record as well as in the parsed fields. For
  // increment_per_turn, di_combo_limit and p1_starting_health this loop is the only check.
  for (const auto& [key, n] : keys) {
    EXPECT_EQ(result->record.get(key), Variant(n)) << key;
    // The caller's record is left as it was given.
    EXPECT_EQ(record.get(key), Variant(static_cast<double>(n))) << key;
  }
}

// An out-of-range width is moved to the nearer end instead of being refused as char_distance is:
// 50 becomes 100 and 60000 becomes 50000, while both ends themselves pass unchanged.
TEST(MatchDataTest, StageWidthIsHeldToItsRange) {
  for (const auto& [given, held] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {50, 100}, {100, 100}, {320, 320}, {50000, 50000}, {60000, 50000}}) {
    const MatchDataResult result = parse_match_data(with("stage_width", given));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->stage_width, held) << given;
  }
}

// A null game_length is treated as an absent key, not as a wrong type, and leaves the field empty.
// The replay check relies on the base record having no replay key, since even a null one would
// count.
TEST(MatchDataTest, AbsentAndNullKeysLeaveTheMatchsOwnValues) {
  Dictionary record = test::GameWorld::match_data();
  record.set("game_length", Variant());
  const MatchDataResult result = parse_match_data(record);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_FALSE(result->game_length);
  EXPECT_FALSE(result->has_ceiling);
  EXPECT_FALSE(result->replay);
  EXPECT_FALSE(result->has_styles);
}

// JSON object keys are texts, so the sides arrive as "1" and "2" here, where the refusal helpers
// use whole numbers. Both forms must lead to the same character(1) and character(2).
TEST(MatchDataTest, ReadsSidesAndFlagsThatCameBackFromJsonText) {
  Dictionary record = test::GameWorld::match_data();
  record.set("selected_characters",
             Dictionary{{"1", Dictionary{{"name", "Tester"}}}, {"2", Dictionary{{"name", "Other"}}}});
  // A side without a style is written as null and must stay nil rather than be refused. The styles
  // are indexed from 0, so side 1 is styles[0].
  record.set("selected_styles", Dictionary{{"1", Variant()}, {"2", Dictionary{{"character_color", "fff"}}}});
  record.set("replay", Variant());
  // A decimal text inside 0..9 is accepted with its fraction, and reads back as the same text.
  record.set("starting_meter", "1.2");
  const MatchDataResult result = parse_match_data(record);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->character(1), "Tester");
  EXPECT_EQ(result->character(2), "Other");
  EXPECT_TRUE(result->has_styles);
  EXPECT_TRUE(result->styles[0].is_nil());
  EXPECT_TRUE(result->styles[1].is_dictionary());
  // Only the presence of the replay key counts.
  EXPECT_TRUE(result->replay);
  EXPECT_EQ(result->starting_meter->to_string(), "1.2");
}

}  // namespace
}  // namespace sim
