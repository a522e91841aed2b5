/*
 * Checks the two steps from a package's _metadata text to a usable manifest: parsing the text into
 * a JSON object, then verifying its keys, value types and lengths. Verification answers with
 * nothing for a good manifest and with one message otherwise; a failed parse carries its own
 * message. The verification tests start from a helper's good manifest and change one thing, so an
 * error can be put down to that change.
 */
#include <functional>

#include <gtest/gtest.h>

#include "mods/ModManifest.h"
#include "mods/ModsTestSupport.h"

namespace {

using engine::Dictionary;
using engine::Variant;

TEST(ModManifestTest, EveryMandatoryKeyIsNeeded) {
  // The baseline: were the helper's manifest itself short of a field, the loop below would pass
  // whatever key is erased.
  EXPECT_EQ(mods::_verifyMetadata(mods_test::manifest("good")), std::nullopt);
  for (std::string_view key : mods::MANIFEST_KEYS) {
    Dictionary manifest = mods_test::manifest("m");
    manifest.erase(Variant(key));
    EXPECT_EQ(mods::_verifyMetadata(manifest), "Metadata is missing fields") << key;
  }
}

TEST(ModManifestTest, ValuesAreCheckedForTypeAndLength) {
  struct Case {
    const char* label;
    std::function<void(Dictionary&)> change;
    std::optional<std::string> error;
  };
  // Key and value are captured by copy, since the returned function runs long after set() has
  // returned. The key copy is just a pointer, so it has to be a literal or something else that
  // lasts.
  auto set = [](const char* key, Variant value) { return [=](Dictionary& m) { m.set(key, value); }; };
  // Limits are tried from just above: 129 characters for 128, 65 for 64, 65 required mods for 64.
  // Lengths count characters, not bytes: 128 two-byte letters are 256 bytes and pass.
  const Case cases[] = {
      {"extra keys are carried", set("thumbnail", "x.png"), std::nullopt},
      {"id may be anything", set("id", engine::Array{Variant(1)}), std::nullopt},
      {"real priority", set("priority", -2.5), std::nullopt},
      {"client side", set("client_side", true), std::nullopt},
      {"requires names", set("requires", engine::Array{Variant("a"), Variant(" b ")}), std::nullopt},
      {"name not text", set("name", 3), "Metadata field \"name\" must be a text"},
      {"empty name", set("name", ""), "Metadata field \"name\" must not be empty"},
      {"name too long", set("name", std::string(129, 'n')),
       "Metadata field \"name\" is longer than 128 characters"},
      {"name of 128 characters in two-byte letters",
       set("name",
           [] {
             std::string s;
             for (int i = 0; i < 128; ++i) s += "\xC3\xA9";
             return s;
           }()),
       std::nullopt},
      {"name on two lines", set("name", "a\nb"),
       "Metadata field \"name\" must be one line without control characters"},
      {"friendly name not text", set("friendly_name", Variant()),
       "Metadata field \"friendly_name\" must be a text"},
      {"description may have lines", set("description", "line one\nline two"), std::nullopt},
      {"author not text", set("author", false), "Metadata field \"author\" must be a text"},
      {"version as a number", set("version", 1.2), "Metadata field \"version\" must be a text"},
      {"version too long", set("version", std::string(65, '1')),
       "Metadata field \"version\" is longer than 64 characters"},
      {"version with a control character", set("version", "1.0\t"),
       "Metadata field \"version\" must be one line without control characters"},
      {"link not text", set("link", 5), "Metadata field \"link\" must be a text"},
      {"overwrites as text", set("overwrites", "yes"), "Metadata field \"overwrites\" must be true or false"},
      {"priority as text", set("priority", "1"), "Metadata field \"priority\" must be a finite number"},
      {"infinite priority", set("priority", std::numeric_limits<double>::infinity()),
       "Metadata field \"priority\" must be a finite number"},
      {"not-a-number priority", set("priority", std::numeric_limits<double>::quiet_NaN()),
       "Metadata field \"priority\" must be a finite number"},
      {"requires as text", set("requires", "other"),
       "Metadata field \"requires\" must be an array of mod names"},
      {"requires with a number", set("requires", engine::Array{Variant("a"), Variant(2)}),
       "Metadata field \"requires\" must be an array of mod names"},
      {"requires too many",
       set("requires",
           [] {
             engine::Array a;
             for (int i = 0; i < 65; ++i) a.push_back("m" + std::to_string(i));
             return a;
           }()),
       "Metadata field \"requires\" lists more than 64 mods"},
      {"client side as text", set("client_side", "no"),
       "Metadata field \"client_side\" must be true or false"},
  };
  for (const Case& c : cases) {
    // A fresh manifest per case, or one change would carry over into the next check.
    Dictionary manifest = mods_test::manifest("m");
    c.change(manifest);
    EXPECT_EQ(mods::_verifyMetadata(manifest), c.error) << c.label;
  }
}

TEST(ModManifestTest, TextThatIsNoJsonObjectIsRefused) {
  struct Case {
    std::string text;
    // Just the beginning is compared; the rest of a message may hold detail that is not pinned
    // here.
    std::string error_start;
  };
  // The last text is valid JSON once its 70,000 leading spaces are skipped, so size alone gets it
  // refused.
  const Case cases[] = {
      {"{\"name\": ", "Invalid JSON data passed with message: parse error"},
      {"[1, 2]", "Invalid JSON data passed with message: the manifest is not a JSON object"},
      {"\"text\"", "Invalid JSON data passed with message: the manifest is not a JSON object"},
      {std::string(70000, ' ') + "{}", "Invalid JSON data passed with message: the manifest is larger than"},
  };
  for (const Case& c : cases) {
    auto parsed = mods::parse_manifest(c.text);
    ASSERT_FALSE(parsed) << c.text.substr(0, 20);
    EXPECT_EQ(parsed.error().substr(0, c.error_start.size()), c.error_start) << parsed.error();
  }
  // A priority too large for a double is read, then refused by the check rather than sorted.
  auto big = mods::parse_manifest(R"({"priority": 1e999})");
  // 1e999 is beyond the largest double, about 1.8e308. A parser that refuses it is fine and leaves
  // nothing to check.
  if (big) {
    Dictionary manifest = mods_test::manifest("m");
    // Moved into a complete manifest, because the parsed one has a single key and would be refused
    // for its missing fields instead.
    manifest.set("priority", big->get("priority"));
    EXPECT_NE(mods::_verifyMetadata(manifest), std::nullopt);
  }
  auto good = mods::parse_manifest(engine::to_json_text(mods_test::manifest("m")));
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(mods::_verifyMetadata(*good), std::nullopt);
}

}  // namespace
