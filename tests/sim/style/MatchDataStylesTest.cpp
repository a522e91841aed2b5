// The sides' styles of match data pass the style check: a refused style is no style, the match goes on.

#include <gtest/gtest.h>

#include "engine/Json.h"
#include "sim/match/GameFixture.h"
#include "sim/match/MatchData.h"
#include "sim/style/StyleTestSupport.h"

namespace sim {
namespace {

using engine::Dictionary;
using engine::Variant;

TEST(MatchDataStylesTest, ARefusedStyleIsNoStyleAndTheRecordKeepsOnlyCheckedOnes) {
  Dictionary hostile = test::full_style("Spiky");
  // An unknown key does not get the style refused; the check drops the key and keeps the rest.
  hostile.set("junk", std::string(1000, 'j'));
  Dictionary record = test::GameWorld::match_data();
  // Sides are numbered from 1 in the record, while the result's arrays start at 0: side 1 is index
  // 0. Side 2 gets an array so that one good and one refused style pass through the same call.
  record.set("selected_styles", Dictionary{{1, hostile}, {2, Variant(engine::Array{1, 2})}});
  const MatchDataResult result = parse_match_data(record);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result->has_styles);
  ASSERT_TRUE(result->style_records[0]);
  EXPECT_EQ(result->style_records[0]->style_name, "Spiky");
  // styles holds the dictionary form of the same checked record, so the two must agree.
  EXPECT_EQ(result->styles[0], Variant(style_to_variant(*result->style_records[0])));
  EXPECT_FALSE(result->styles[0].as_dictionary().has("junk"));
  EXPECT_TRUE(result->styles[1].is_nil());
  EXPECT_FALSE(result->style_records[1]);
  EXPECT_EQ(result->style_refusals[1], "side 2: a style record must be a dictionary");
  // What the match keeps (and a replay saves) is the checked form.
  const Dictionary kept = result->record.get("selected_styles").as_dictionary();
  EXPECT_EQ(kept.get(1), result->styles[0]);
  // The refused side reads as nil here too, so the refused array is not carried along with the
  // record.
  EXPECT_TRUE(kept.get(2).is_nil());
  // The caller's record is left alone.
  EXPECT_TRUE(record.get("selected_styles").as_dictionary().get(1).as_dictionary().has("junk"));
}

TEST(MatchDataStylesTest, AJsonMatchFileGivesColoursAsSixDigits) {
  // JSON object keys are strings, so the sides arrive as "1" and "2" here, not as the integers
  // used in the test above. Both forms have to find their side.
  const engine::JsonResult json = engine::parse_json(R"({
    "selected_characters": {"1": {"name": "Tester"}, "2": {"name": "Tester"}},
    "seed": 5, "stage_width": 1100,
    "selected_styles": {"1": {"style_name": "Mint", "character_color": "ecffa4", "use_outline": true,
                              "outline_color": "008561",
                              "auras": [{"show": true, "settings": {"start_color": "ff0000", "amount": 8}}]}}
  })");
  ASSERT_TRUE(json) << json.error();
  const MatchDataResult result = parse_match_data(json->as_dictionary());
  ASSERT_TRUE(result.ok()) << result.error();
  const StyleRecord& style = *result->style_records[0];
  EXPECT_EQ(style.character_color, colour_from_hex("ecffa4"));
  EXPECT_EQ(style.outline_color, colour_from_hex("008561"));
  // Colours nested in an aura's settings are converted as well, and six digits give an alpha of 1.
  EXPECT_EQ((*style.auras)[0].settings->colour("start_color"), (engine::Color{1, 0, 0, 1}));
  EXPECT_TRUE(result->styles[1].is_nil());
  // Side 2 has no style at all, which is different from a refused one: its style is nil, but no
  // reason is recorded.
  EXPECT_TRUE(result->style_refusals[1].empty());
}

}  // namespace
}  // namespace sim
