/*
 * Feeds intact, damaged and unacceptable style dictionaries to sanitize_style and checks the
 * record or the error that comes back. The inputs start from test::full_style() or from an empty
 * or wrongly typed value. One table spoils a single part of the full style and expects a usable
 * record with that part repaired or dropped; a second table expects a refusal with a given error
 * text. Records that pass are written back with style_to_variant, and in the round-trip tests a
 * second check of that output must encode to the same bytes.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/MsgPack.h"
#include "sim/style/StyleRecord.h"
#include "sim/style/StyleTestSupport.h"

namespace sim {
namespace {

using engine::Array;
using engine::Color;
using engine::Dictionary;
using engine::Variant;
using engine::Vector2;

// NaN compares false with every number, so a range test such as x < low || x > high lets it
// through. The cases that use it need the check to ask whether a value is finite before it clamps.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Adds a test failure when the style is refused, yet still returns an empty record, so the caller
// goes on without reading a value that is not there. EXPECT_TRUE is needed here: googletest's
// ASSERT macros return nothing and do not compile in a function that returns a record.
StyleRecord checked(const Dictionary& style) {
  StyleResult result = sanitize_style(style);
  EXPECT_TRUE(result.ok()) << result.error();
  return result.ok() ? *result : StyleRecord{};
}

// The bytes are compared as well as the records because MessagePack stores integers and reals
// under different type codes. A count of 24 that came back as 24.0 would show up in the encoding
// even where a comparison of values treats the two as equal.
TEST(StyleRecordTest, ACheckedRecordEncodesTheSameAfterAnotherCheck) {
  const StyleRecord once = checked(test::full_style());
  const Dictionary written = style_to_variant(once);
  const StyleRecord twice = checked(written);
  EXPECT_EQ(engine::encode_msgpack(style_to_variant(twice)), engine::encode_msgpack(written));
  EXPECT_EQ(once, twice);
}

TEST(StyleRecordTest, KeepsTheEditorsValuesAndOrder) {
  const StyleRecord style = checked(test::full_style());
  EXPECT_EQ(style.style_name, "Red Fox");
  EXPECT_EQ(style.character_color, (Color{1.0, 0.2, 0.1, 1.0}));
  // The full style holds this key with a nil value. It must become an empty optional, not a
  // default colour.
  EXPECT_FALSE(style.extra_color_2);
  EXPECT_EQ(style.hitspark, "custom");
  // An ASSERT, since the next lines look inside the optional and the test has to stop here if it
  // is empty.
  ASSERT_TRUE(style.custom_hitspark);
  EXPECT_EQ(style.custom_hitspark->sprite, "fire");
  EXPECT_TRUE(style.custom_hitspark->flip_when_facing_left);
  ASSERT_TRUE(style.auras);
  // The hidden middle slot counts too. Dropping slots without settings would move the third one up
  // to index 1.
  ASSERT_EQ(style.auras->size(), 3u);
  EXPECT_EQ((*style.auras)[0].settings->number("amount"), 24);
  EXPECT_EQ((*style.auras)[0].settings->text("attach_limb"), "Hands");
  EXPECT_FALSE((*style.auras)[1].settings);
  // mod_data is free-form: a key the style code does not know survives here, while an unknown key
  // at the top level of the record is dropped.
  EXPECT_EQ(style.mod_data.get("my_mod"), (Variant(Dictionary{{"level", 3}})));
  // Written in the editor's key order, whatever order the check was given.
  const Dictionary written = style_to_variant(style);
  const std::vector<Variant> keys = written.keys();
  // Guards the fixed indexes below, which would run past the end of a shorter key list.
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys[0], Variant("style_name"));
  EXPECT_EQ(keys[1], Variant("character_color"));
  EXPECT_EQ(keys.back(), Variant("allow_others_save"));
}

// An empty dictionary is a valid style and takes defaults, whereas a nil Variant is refused.
// Optional parts such as hitspark and auras stay empty instead of getting made-up values.
TEST(StyleRecordTest, AMinimalRecordGetsEveryRequiredKey) {
  const StyleRecord style = checked(Dictionary{});
  EXPECT_EQ(style.style_name, "untitled");
  EXPECT_FALSE(style.hitspark);
  EXPECT_FALSE(style.auras);
  EXPECT_TRUE(style.allow_others_save);
  const Dictionary written = style_to_variant(style);
  // These keys must be written even though the input had none of them, so a reader may count on
  // finding them.
  for (const char* key : {"style_name", "character_color", "use_outline", "outline_color", "mod_data"}) {
    EXPECT_TRUE(written.has(key)) << key;
  }
  EXPECT_EQ(written.get("mod_data"), Variant(Dictionary{}));
}

// One row of the repair table. spoil edits a fresh full style in place, and expect looks at the
// record made from it. The text in what also becomes part of the test's name, so two rows must
// still differ after their spaces and punctuation have turned into underscores, because googletest
// rejects duplicate names.
struct HostileStyle {
  const char* what;
  std::function<void(Dictionary&)> spoil;
  std::function<void(const StyleRecord&)> expect;
};

// Returns a reference into the nested settings, so a set() through it changes the style that was
// passed in. It relies on the shape full_style() gives: auras is a list and its first entry has a
// settings dictionary. The separate top-level aura_settings entry is left alone.
Dictionary& first_aura(Dictionary& style) {
  return style["auras"].as_array()[0].as_dictionary()["settings"].as_dictionary();
}

class HostileStyleTest : public ::testing::TestWithParam<HostileStyle> {};

// The row's own expectation runs first, then the property that holds for the whole table: a
// repaired record must not change when it is checked again. A repair that gave an out-of-range or
// unrounded value would move on the second pass and fail here.
TEST_P(HostileStyleTest, IsBroughtIntoShape) {
  Dictionary style = test::full_style();
  GetParam().spoil(style);
  const StyleResult result = sanitize_style(style);
  ASSERT_TRUE(result.ok()) << result.error();
  GetParam().expect(*result);
  // Whatever came in, the checked record is a fixed point of the check.
  const Dictionary written = style_to_variant(*result);
  EXPECT_EQ(engine::encode_msgpack(style_to_variant(*sanitize_style(written))),
            engine::encode_msgpack(written));
}

// Looks through two optionals without testing them, so a row may use it only if its style keeps
// the auras list and this slot's settings. The default index 0 is the slot that first_aura()
// spoils.
const ParticleSettings& aura(const StyleRecord& style, std::size_t i = 0) {
  return *(*style.auras)[i].settings;
}

// The rows show three kinds of repair. A finite number out of range goes to the nearest limit: an
// amount of 500 becomes 32. A value that is not finite or has the wrong type falls back to a
// default: a NaN amount becomes 16, and a text for spread becomes 0.0. A setting without a
// default, such as start_alpha, is removed when its value is unusable.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileStyleTest,
    ::testing::Values(
        HostileStyle{"NaN count", [](Dictionary& s) { first_aura(s).set("amount", NaN); },
                     [](const StyleRecord& r) { EXPECT_EQ(aura(r).values.get("amount"), Variant(16)); }},
        HostileStyle{"infinite speed", [](Dictionary& s) { first_aura(s).set("speed_scale", INF); },
                     [](const StyleRecord& r) { EXPECT_EQ(aura(r).number("speed_scale"), 2.0); }},
        HostileStyle{"count too large", [](Dictionary& s) { first_aura(s).set("amount", 500); },
                     [](const StyleRecord& r) { EXPECT_EQ(aura(r).values.get("amount"), Variant(32)); }},
        HostileStyle{"fractional count", [](Dictionary& s) { first_aura(s).set("amount", 16.7); },
                     [](const StyleRecord& r) { EXPECT_EQ(aura(r).values.get("amount"), Variant(16)); }},
        HostileStyle{"short lifetime", [](Dictionary& s) { first_aura(s).set("lifetime", 0.01); },
                     [](const StyleRecord& r) { EXPECT_EQ(aura(r).number("lifetime"), 0.064); }},
        HostileStyle{
            "long pre-run", [](Dictionary& s) { first_aura(s).set("custom_preprocess_value", 1e9); },
            [](const StyleRecord& r) { EXPECT_EQ(aura(r).number("custom_preprocess_value"), 10.0); }},
        HostileStyle{"huge transform", [](Dictionary& s) { first_aura(s).set("transform_scale_x", 1e300); },
                     [](const StyleRecord& r) { EXPECT_EQ(aura(r).number("transform_scale_x"), 5.0); }},
        HostileStyle{
            "zero threshold", [](Dictionary& s) { first_aura(s).set("trigger_low_health_threshold", 0); },
            [](const StyleRecord& r) { EXPECT_EQ(aura(r).number("trigger_low_health_threshold"), 1); }},
        HostileStyle{
            "long linger", [](Dictionary& s) { first_aura(s).set("trigger_during_taunt_linger", 9999); },
            [](const StyleRecord& r) { EXPECT_EQ(aura(r).number("trigger_during_taunt_linger"), 120); }},
        HostileStyle{"number as flag", [](Dictionary& s) { first_aura(s).set("disable_on_ko", 0); },
                     [](const StyleRecord& r) { EXPECT_TRUE(aura(r).flag("disable_on_ko")); }},
        HostileStyle{"text as number", [](Dictionary& s) { first_aura(s).set("spread", "wide"); },
                     [](const StyleRecord& r) { EXPECT_EQ(aura(r).values.get("spread"), Variant(0.0)); }},
        HostileStyle{"no default to fall back on",
                     [](Dictionary& s) { first_aura(s).set("start_alpha", "half"); },
                     [](const StyleRecord& r) { EXPECT_FALSE(aura(r).has("start_alpha")); }},
        HostileStyle{"non-finite direction",
                     [](Dictionary& s) {
                       // One component is huge but finite and the other is NaN. The vector is
                       // replaced as a whole by the default (0, -1); keeping the usable half would
                       // give a direction nobody chose.
                       first_aura(s).set("direction", Vector2{1e308, NaN});
                     },
                     [](const StyleRecord& r) {
                       EXPECT_EQ(aura(r).vector("direction"), (Vector2{0.0, -1.0}));
                     }},
        HostileStyle{"long direction",
                     [](Dictionary& s) {
                       // The direction is scaled to length one: (3, 4) has length 5, which gives
                       // 3/5 = 0.6 and 4/5 = 0.8.
                       first_aura(s).set("direction", Vector2{3.0, 4.0});
                     },
                     [](const StyleRecord& r) {
                       // EXPECT_DOUBLE_EQ allows a few units in the last place, since a division
                       // by a computed length need not give exactly the literal 0.6.
                       EXPECT_DOUBLE_EQ(aura(r).vector("direction").x, 0.6);
                       EXPECT_DOUBLE_EQ(aura(r).vector("direction").y, 0.8);
                     }},
        HostileStyle{"NaN particle colour",
                     [](Dictionary& s) {
                       // One bad channel discards the whole colour, and the particle setting falls
                       // back to opaque white. The good zeros in green and blue are not kept.
                       first_aura(s).set("end_color", Color{NaN, 0, 0, 1});
                     },
                     [](const StyleRecord& r) {
                       EXPECT_EQ(aura(r).colour("end_color"), (Color{1, 1, 1, 1}));
                     }},
        HostileStyle{"unknown shape",
                     [](Dictionary& s) { first_aura(s).set("shape", "../../../etc/passwd"); },
                     [](const StyleRecord& r) { EXPECT_EQ(aura(r).text("shape"), "circle"); }},
        HostileStyle{
            "unknown action type",
            [](Dictionary& s) { first_aura(s).set("trigger_action_type_value", "Everything"); },
            [](const StyleRecord& r) { EXPECT_EQ(aura(r).text("trigger_action_type_value"), "Attack"); }},
        HostileStyle{"long limb name",
                     [](Dictionary& s) { first_aura(s).set("attach_limb", std::string(5000, 'L')); },
                     [](const StyleRecord& r) {
                       // Free text is cut to the limit, not rejected. The limb name is not matched
                       // against a list, as the next row shows by keeping "Tail", whereas shape
                       // and trigger_action_type_value accept known words and otherwise return to
                       // their defaults.
                       EXPECT_EQ(aura(r).text("attach_limb").size(), MAX_SETTING_TEXT_BYTES);
                     }},
        HostileStyle{"unknown limb", [](Dictionary& s) { first_aura(s).set("attach_limb", "Tail"); },
                     [](const StyleRecord& r) { EXPECT_EQ(aura(r).text("attach_limb"), "Tail"); }},
        HostileStyle{"unknown settings key",
                     [](Dictionary& s) { first_aura(s).set("payload", std::string(1000, 'x')); },
                     [](const StyleRecord& r) { EXPECT_FALSE(aura(r).has("payload")); }},
        HostileStyle{"settings not a dictionary",
                     [](Dictionary& s) {
                       // A list where a dictionary belongs empties this one optional. The rest of
                       // the style is still accepted.
                       s.set("aura_settings", Array{1, 2});
                     },
                     [](const StyleRecord& r) { EXPECT_FALSE(r.aura_settings); }},
        HostileStyle{"unknown record key",
                     [](Dictionary& s) {
                       // The key is looked for in the written dictionary because the record has no
                       // field that could hold it. What matters is that it does not travel on with
                       // the style.
                       s.set("exploit", Dictionary{{"a", 1}});
                     },
                     [](const StyleRecord& r) { EXPECT_FALSE(style_to_variant(r).has("exploit")); }},
        HostileStyle{"five aura slots",
                     [](Dictionary& s) {
                       // A reference into the style, so the edits below land in the input. The
                       // list grows from three entries to six: a stray 7 at index 1 and two more
                       // shown slots at the end.
                       Array& slots = s["auras"].as_array();
                       slots.insert(1, 7);
                       slots.push_back(Dictionary{{"show", true}});
                       slots.push_back(Dictionary{{"show", true}});
                     },
                     [](const StyleRecord& r) {
                       // Three slots survive and the one at index 1 is hidden. A failed ASSERT in
                       // this lambda leaves the lambda alone, so it protects the indexing below
                       // while the test body still goes on to its second check.
                       ASSERT_EQ(r.auras->size(), 3u);
                       EXPECT_FALSE((*r.auras)[1].show);
                     }},
        HostileStyle{"aura slot with junk",
                     [](Dictionary& s) { s["auras"].as_array()[0].as_dictionary().set("x", 1); },
                     [](const StyleRecord& r) { EXPECT_TRUE((*r.auras)[0].show); }},
        HostileStyle{"auras not a list", [](Dictionary& s) { s.set("auras", "all"); },
                     [](const StyleRecord& r) { EXPECT_FALSE(r.auras); }},
        HostileStyle{"unknown preset", [](Dictionary& s) { s.set("hitspark", "laser"); },
                     [](const StyleRecord& r) { EXPECT_FALSE(r.hitspark); }},
        HostileStyle{"preset of the wrong type", [](Dictionary& s) { s.set("hitspark", 3); },
                     [](const StyleRecord& r) { EXPECT_FALSE(r.hitspark); }},
        HostileStyle{"unknown sprite",
                     [](Dictionary& s) { s["custom_hitspark"].as_dictionary().set("sprite", "../../boss"); },
                     [](const StyleRecord& r) { EXPECT_EQ(r.custom_hitspark->sprite, ""); }},
        HostileStyle{"custom spark not a dictionary", [](Dictionary& s) { s.set("custom_hitspark", "big"); },
                     [](const StyleRecord& r) { EXPECT_FALSE(r.custom_hitspark); }},
        HostileStyle{
            "spark particles hostile",
            [](Dictionary& s) {
              // Spark particles follow the same rules as aura settings. Infinity counts as
              // unusable, not as very large, so the amount becomes the default 16 and not the
              // upper limit 32.
              s["custom_hitspark"].as_dictionary()["particles"].as_dictionary().set("amount", INF);
            },
            [](const StyleRecord& r) { EXPECT_EQ(r.custom_hitspark->particles->number("amount"), 16); }},
        HostileStyle{"NaN body colour",
                     [](Dictionary& s) {
                       // Unlike a particle colour, the body colour has no default to return to.
                       // With a NaN channel it becomes unset.
                       s.set("character_color", Color{NaN, 0, 0, 1});
                     },
                     [](const StyleRecord& r) { EXPECT_FALSE(r.character_color); }},
        HostileStyle{"colour out of range",
                     [](Dictionary& s) {
                       // Finite channels are clamped one by one: 2.0 becomes 1.0, -1.0 becomes
                       // 0.0, 0.5 stays, and an alpha of 9 becomes 1.0.
                       s.set("outline_color", Color{2.0, -1.0, 0.5, 9});
                     },
                     [](const StyleRecord& r) {
                       EXPECT_EQ(r.outline_color, (Color{1.0, 0.0, 0.5, 1.0}));
                     }},
        HostileStyle{"colour as six digits", [](Dictionary& s) { s.set("character_color", "94E4ff"); },
                     [](const StyleRecord& r) {
                       // Digits are read in either case: 94 is 148/255, E4 is 228/255 and ff is
                       // 1.0, with full alpha implied. The comparison is exact, so the parser has
                       // to divide by 255 in double precision as this line does.
                       EXPECT_EQ(r.character_color, (Color{0x94 / 255.0, 0xe4 / 255.0, 1.0, 1.0}));
                     }},
        HostileStyle{"colour as bad digits", [](Dictionary& s) { s.set("character_color", "94e4fg"); },
                     [](const StyleRecord& r) { EXPECT_FALSE(r.character_color); }},
        HostileStyle{"flag as text", [](Dictionary& s) { s.set("use_outline", "yes"); },
                     [](const StyleRecord& r) { EXPECT_FALSE(r.use_outline); }},
        HostileStyle{"no name", [](Dictionary& s) { s.erase("style_name"); },
                     [](const StyleRecord& r) { EXPECT_EQ(r.style_name, "untitled"); }},
        HostileStyle{"name not a text", [](Dictionary& s) { s.set("style_name", Array{"a"}); },
                     [](const StyleRecord& r) { EXPECT_EQ(r.style_name, "untitled"); }},
        HostileStyle{"name too long, cut at a character",
                     [](Dictionary& s) {
                       // The two-byte UTF-8 character takes up bytes 100 and 101. The expected
                       // name stops at 99 bytes, so a limit that falls between those two bytes
                       // must drop the whole character instead of leaving half of it, which would
                       // be invalid text.
                       s.set("style_name", std::string(99, 'x') + "\xC3\xA9" + std::string(5000, 'y'));
                     },
                     [](const StyleRecord& r) { EXPECT_EQ(r.style_name, std::string(99, 'x')); }},
        HostileStyle{"long creator", [](Dictionary& s) { s.set("creator", std::string(100000, 'c')); },
                     [](const StyleRecord& r) { EXPECT_EQ(r.creator.size(), MAX_USER_NAME_BYTES); }},
        HostileStyle{"long modifier chain",
                     [](Dictionary& s) {
                       // Both lists get 5000 usable entries and then one of the wrong type, which
                       // the two lists treat differently.
                       Array names, ids;
                       for (int i = 0; i < 5000; ++i) {
                         names.push_back("m" + std::to_string(i));
                         ids.push_back(i);
                       }
                       names.push_back(5);  // not a text: dropped
                       ids.push_back(1.5);  // not a whole number or text: empty
                       s.set("modifiers", names);
                       s.set("modifier_ids", ids);
                     },
                     [](const StyleRecord& r) {
                       // The end of the chain is kept, not its start: m3000 to m4999 are the last
                       // 2000 names. The trailing 5 has to be dropped before the cut. If it were
                       // counted first, the kept part would begin at m3001 and come out one short.
                       ASSERT_EQ(r.modifiers.size(), MAX_MODIFIERS);
                       EXPECT_EQ(r.modifiers.front(), "m3000");
                       EXPECT_EQ(r.modifiers.back(), "m4999");
                       ASSERT_EQ(r.modifier_ids.size(), MAX_MODIFIERS);
                       // In the id list the bad last entry keeps its place as an empty text, so
                       // the newest usable id sits one before the end. Whole numbers are turned
                       // into text, hence "4999".
                       EXPECT_EQ(r.modifier_ids[MAX_MODIFIERS - 2], "4999");
                       EXPECT_EQ(r.modifier_ids.back(), "");
                     }},
        HostileStyle{"mod_data not a dictionary", [](Dictionary& s) { s.set("mod_data", 5); },
                     [](const StyleRecord& r) { EXPECT_TRUE(r.mod_data.empty()); }},
        HostileStyle{"permission of the wrong type", [](Dictionary& s) { s.set("allow_others_save", 0); },
                     [](const StyleRecord& r) { EXPECT_TRUE(r.allow_others_save); }},
        HostileStyle{"workshop id as real", [](Dictionary& s) { s.set("workshop_id", 1.5); },
                     [](const StyleRecord& r) { EXPECT_FALSE(r.workshop_id); }}),
    [](const ::testing::TestParamInfo<HostileStyle>& info) {
      // Builds the test name from the row's description. googletest takes letters, digits and
      // underscores here, so "NaN count" becomes NaN_count. The cast to unsigned char matters
      // because std::isalnum is undefined for negative values, which a plain char can hold.
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// One row of the refusal table. make is a function so that the large inputs are built when their
// test runs, not while the table is registered. error is a part of the expected message, not the
// whole of it.
struct RefusedStyle {
  const char* what;
  std::function<Variant()> make;
  const char* error;
};

class RefusedStyleTest : public ::testing::TestWithParam<RefusedStyle> {};

// The message is searched for a fragment, so its wording may grow around it. The ASSERT comes
// first because an accepted style has no error to read.
TEST_P(RefusedStyleTest, IsRefusedWithTheReason) {
  const StyleResult result = sanitize_style(GetParam().make());
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find(GetParam().error), std::string::npos) << result.error();
}

// A style is refused when there is no dictionary to repair, or when it is too big or too deep to
// process. A wrong type further inside is repaired instead, as the first table shows. A missing
// style and a value of the wrong type have separate messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedStyleTest,
    ::testing::Values(
        RefusedStyle{"nothing", [] { return Variant(); }, "no style record"},
        RefusedStyle{"a list", [] { return Variant(Array{test::full_style()}); }, "must be a dictionary"},
        RefusedStyle{"a text", [] { return Variant("Red Fox"); }, "must be a dictionary"},
        RefusedStyle{"megabytes under an unknown key",
                     [] {
                       Dictionary s = test::full_style();
                       // 4 << 20 is 4194304 bytes. The key is unknown and would be dropped by the
                       // repair, but the size of the input counts before that, so it cannot be
                       // used to slip in a large payload.
                       s.set("junk", std::string(4 << 20, 'j'));
                       return Variant(s);
                     },
                     "larger than"},
        RefusedStyle{"just over the cap",
                     [] {
                       Dictionary s = test::full_style();
                       // The text alone is as long as the whole limit, so the rest of the style
                       // takes the total slightly past it.
                       s.set("junk", std::string(MAX_STYLE_BYTES, 'j'));
                       return Variant(s);
                     },
                     "more than 262144"},
        RefusedStyle{"a million small entries",
                     [] {
                       Array many;
                       // Many tiny values instead of one long text. An over-long modifier list is
                       // normally trimmed to its newest entries, but a million of them must be
                       // refused by size before any trimming.
                       for (int i = 0; i < 1000000; ++i) many.push_back(i);
                       Dictionary s = test::full_style();
                       s.set("modifiers", many);
                       return Variant(s);
                     },
                     "larger than"},
        RefusedStyle{"mod_data too large",
                     [] {
                       Dictionary s = test::full_style();
                       // The text fills the mod_data limit by itself, and its key adds the bytes
                       // that go over. mod_data is refused, not cut, since its contents have no
                       // known structure that could be shortened.
                       s.set("mod_data", Dictionary{{"blob", std::string(MAX_MOD_DATA_BYTES, 'b')}});
                       return Variant(s);
                     },
                     "mod_data is"},
        RefusedStyle{"deep nesting",
                     [] {
                       Variant deep = Dictionary{};
                       // Each pass wraps the previous value in one more dictionary, which gives
                       // 101 levels in a few hundred bytes. The refusal therefore comes from the
                       // depth and not from the size.
                       for (int i = 0; i < 100; ++i) deep = Dictionary{{"d", deep}};
                       Dictionary s = test::full_style();
                       s.set("mod_data", deep);
                       return Variant(s);
                     },
                     "nested deeper"}),
    [](const ::testing::TestParamInfo<RefusedStyle>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(StyleRecordTest, JsonFormWritesColoursAsSixDigitsAndReadsBackTheSame) {
  StyleRecord style = checked(test::full_style());
  // Replaces the colour by one whose channels are whole multiples of 1/255, so six digits can hold
  // it exactly. The full style's own blue of 0.1 is 25.5/255 and would not read back the same.
  style.character_color = Color{0x94 / 255.0, 0xe4 / 255.0, 1.0, 1.0};
  const Dictionary json = style_to_json_variant(style);
  EXPECT_EQ(json.get("character_color"), Variant("94e4ff"));
  EXPECT_EQ(json.get("extra_color_2"), Variant());
  const Dictionary& slot = json.get("auras").as_array()[0].as_dictionary();
  // Channels are rounded to the nearest step: 0.5 × 255 = 127.5 gives 80 (128), and 0.25 × 255 =
  // 63.75 gives 40 (64). Colours nested inside aura settings are converted as well.
  EXPECT_EQ(slot.get("settings").as_dictionary().get("start_color"), Variant("ff8040"));
  // The normal check reads this form too, because it accepts a colour as six digits.
  EXPECT_EQ(checked(json).character_color, style.character_color);
}

TEST(StyleRecordTest, PresetTables) {
  EXPECT_TRUE(is_combo_simple(std::nullopt, std::nullopt));
  EXPECT_TRUE(is_combo_simple(Color{1, 1, 1, 1}, Color{0, 0, 0, 1}));
  EXPECT_TRUE(is_combo_simple(colour_from_hex("94e4ff"), colour_from_hex("04579a")));
  // The two colours are judged as a pair: 94e4ff passes with 04579a but not with 85001f.
  EXPECT_FALSE(is_combo_simple(colour_from_hex("94e4ff"), colour_from_hex("85001f")));
  EXPECT_EQ(hitspark_sprite_label(""), "(none)");
  // elec has a scale of its own, with different factors for x and y, while fire is drawn at its
  // natural size.
  EXPECT_EQ(hitspark_sprite_scale("elec"), (Vector2{1.36, 0.68}));
  EXPECT_EQ(hitspark_sprite_scale("fire"), (Vector2{1.0, 1.0}));
}

}  // namespace
}  // namespace sim
