// Every number the game and stillframe-sim read from or write as text comes out the same under a
// player's comma-decimal locale: JSON (match data, settings), the fixed-point text of the simulation,
// display strings, and style records in their JSON form and their file.
#include <gtest/gtest.h>

#include <filesystem>

#include "CommaLocale.h"
#include "TempRootTest.h"
#include "engine/Json.h"
#include "sim/fixed/Fixed.h"
#include "sim/style/StyleFiles.h"
#include "sim/style/StyleRecord.h"

namespace {

class NumberTextUnderCommaLocaleTest : public test_support::TempRootTest {
 protected:
  NumberTextUnderCommaLocaleTest() : TempRootTest("stillframe-locale-test-") {}
};

TEST_F(NumberTextUnderCommaLocaleTest, JsonFixedPointAndDisplayTextKeepThePoint) {
  STILLFRAME_COMMA_LOCALE(comma);
  const engine::JsonResult parsed = engine::parse_json(R"({"speed": 7.6, "tiny": -1.5e-3})");
  ASSERT_TRUE(parsed);
  EXPECT_DOUBLE_EQ(parsed->as_dictionary().get("speed").as_real(), 7.6);
  EXPECT_DOUBLE_EQ(parsed->as_dictionary().get("tiny").as_real(), -0.0015);
  EXPECT_EQ(engine::to_json_text(engine::Dictionary{{"speed", 7.6}}), R"({"speed":7.6})");
  EXPECT_EQ(engine::Variant(0.5).to_display_string(), "0.5");

  const std::optional<sim::Fixed> fixed = sim::Fixed::parse("7.25");
  ASSERT_TRUE(fixed.has_value());
  EXPECT_EQ(fixed->to_string(), "7.25");
  EXPECT_FALSE(sim::Fixed::parse("7,25").has_value());
}

TEST_F(NumberTextUnderCommaLocaleTest, AStyleKeepsItsDecimalsThroughItsJsonFormAndItsFile) {
  STILLFRAME_COMMA_LOCALE(comma);
  sim::StyleRecord record;
  record.style_name = "decimals";
  record.mod_data.set("scale", 7.6);
  const std::string text = engine::to_json_text(sim::style_to_json_variant(record));
  EXPECT_NE(text.find("7.6"), std::string::npos) << text;
  const engine::JsonResult parsed = engine::parse_json(text);
  ASSERT_TRUE(parsed);
  const sim::StyleResult from_json = sim::sanitize_style(*parsed);
  ASSERT_TRUE(from_json) << from_json.error();
  EXPECT_DOUBLE_EQ(from_json->mod_data.get("scale").as_real(), 7.6);

  const auto saved = sim::save_style(record, root_);
  ASSERT_TRUE(saved) << saved.error();
  const sim::StyleResult loaded = sim::load_style_file(*saved);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_DOUBLE_EQ(loaded->mod_data.get("scale").as_real(), 7.6);
}

}  // namespace
