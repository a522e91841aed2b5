/*
 * Checks the table of particle settings and the functions that read it: defaults, ranges, typed
 * reads, clamping and hex colours. The table is the common source, since it supplies the fallback
 * for a key that is not set and the limits that sanitize_particle_settings applies. The cases also
 * fix which limits are reported through get_setting_min and get_setting_max, because having a
 * range in the table is not enough for that.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "sim/style/ParticleSettings.h"

namespace sim {
namespace {

using engine::Color;
using engine::Dictionary;
using engine::Variant;

TEST(ParticleSettingsTest, TheTableHoldsEveryKeyOnce) {
  std::set<std::string_view> keys;
  std::size_t with_default = 0, emitter_ranges = 0, meta = 0;
  for (const ParticleSettingRule& rule : particle_settings_table()) {
    // insert() reports false in second when the key was already there, so a duplicate row fails
    // and names its key.
    EXPECT_TRUE(keys.insert(rule.key).second) << rule.key;
    if (!rule.default_value.is_nil()) ++with_default;
    if (rule.emitter_range) ++emitter_ranges;
    if (rule.trigger_meta) ++meta;
    if (rule.kind == SettingKind::Whole || rule.kind == SettingKind::Decimal) {
      // Only numeric kinds need a real range and a positive step; the other kinds are not held to
      // this.
      EXPECT_LT(rule.min, rule.max) << rule.key;
      EXPECT_GT(rule.step, 0.0) << rule.key;
    }
  }
  // 95 defaults, 9 keys the editor adds, 50 ranges the emitter applies itself, 36 names it passes over.
  EXPECT_EQ(with_default, 95u);
  // 95 keys with a default and 9 without make 104. A new row in the table changes these totals, so
  // they have to be updated with it.
  EXPECT_EQ(keys.size(), 104u);
  EXPECT_EQ(emitter_ranges, 50u);
  EXPECT_EQ(meta, 36u);
}

TEST(ParticleSettingsTest, DefaultsAreFreshAndLackTheEmittersOwnKeys) {
  ParticleSettings a = default_particle_settings();
  a.values.set("amount", 3);
  const ParticleSettings b = default_particle_settings();
  // The change made to a must not show in b, so each call has to hand out its own values.
  EXPECT_EQ(b.values.get("amount"), Variant(16));
  EXPECT_FALSE(b.has("lifetime"));
  EXPECT_FALSE(b.has("flip_with_character"));
  // The default above its own range takes effect as the top of it.
  EXPECT_EQ(b.number("initial_velocity_random"), 16.0);
  // default_particle_settings returns the raw default of 16, and sanitizing those same values
  // clamps it to 1.
  EXPECT_EQ(sanitize_particle_settings(b.values)->number("initial_velocity_random"), 1.0);
}

TEST(ParticleSettingsTest, EmitterRangesOnlyForTheEmittersKeys) {
  EXPECT_EQ(get_setting_min("amount"), 1.0);
  EXPECT_EQ(get_setting_max("amount"), 32.0);
  EXPECT_EQ(get_setting_max("lifetime"), 2.0);
  // No value comes back both for a key without an emitter range and for a name that is not in the
  // table, so callers cannot tell the two apart by this.
  EXPECT_FALSE(get_setting_min("custom_preprocess_value"));
  EXPECT_FALSE(get_setting_max("trigger_during_taunt_linger"));
  EXPECT_FALSE(get_setting_min("no_such_key"));
}

TEST(ParticleSettingsTest, KeepsTheGivenOrderSoLaterKeysWin) {
  Dictionary alpha_last{{"start_color", Color{1, 1, 1, 1}}, {"start_alpha", 0.3}};
  Dictionary alpha_first{{"start_alpha", 0.3}, {"start_color", Color{1, 1, 1, 1}}};
  // Position 1 is the second key given. start_color and start_alpha both bear on alpha, so sorting
  // the keys would change which one is applied last.
  EXPECT_EQ(sanitize_particle_settings(alpha_last)->values.keys()[1], Variant("start_alpha"));
  EXPECT_EQ(sanitize_particle_settings(alpha_first)->values.keys()[1], Variant("start_color"));
}

TEST(ParticleSettingsTest, TypedReadsFallBackToTheTable) {
  const ParticleSettings s = *sanitize_particle_settings(Dictionary{{"amount", 4}, {"lifetime", 1}});
  EXPECT_EQ(s.number("amount"), 4.0);
  EXPECT_EQ(s.values.get("lifetime"), Variant(1.0));  // decimal keys are held as reals
  // speed_scale was not given, so the number comes from the table's default. The same goes for the
  // flag and the texts below.
  EXPECT_EQ(s.number("speed_scale"), 2.0);
  EXPECT_TRUE(s.flag("disable_on_ko"));
  EXPECT_EQ(s.text("shape"), "circle");
  EXPECT_EQ(s.text("attach_limb"), "");
  EXPECT_EQ(s.colour("start_color"), (Color{1, 1, 1, 1}));
  EXPECT_FALSE(sanitize_particle_settings(Variant(5)));
}

TEST(ParticleSettingsTest, ValuesFromElsewhereAreHeldToTheirRanges) {
  struct Case {
    const char* key;
    Variant given;
    Variant kept;
  };
  // Numbers outside a range move to its nearest end, so 40 becomes 32 and -5 becomes 0.0. The
  // -1e300 case needs the clamp to come before any conversion to a whole number, which could not
  // hold it. An unknown choice such as "star" falls back to "rectangle", and a dictionary with x
  // and y becomes a Vector2.
  for (const Case& c : {Case{"amount", 0, 1}, Case{"amount", 40, 32}, Case{"amount", -1e300, 1},
                        Case{"speed_scale", -5, 0.0}, Case{"lifetime", 5, 2.0}, Case{"framerate", 0.5, 1},
                        Case{"color_midpoint", 7.0, 1.0}, Case{"start_alpha", -1, 0.0},
                        Case{"trigger_after_burst_duration", 0, 1}, Case{"trigger_super_level_min", 12, 9},
                        Case{"attach_eye_spacing", 100, 40.0}, Case{"emission_shape", "star", "rectangle"},
                        Case{"direction", Dictionary{{"x", 0.0}, {"y", 1}}, engine::Vector2{0.0, 1.0}}}) {
    const ParticleSettings s = *sanitize_particle_settings(Dictionary{{c.key, c.given}});
    EXPECT_EQ(s.values.get(c.key), c.kept) << c.key << " " << c.given.to_display_string();
  }
}

TEST(ParticleSettingsTest, HexColours) {
  EXPECT_EQ(colour_from_hex("ff8000"), (Color{1.0, 128 / 255.0, 0.0, 1.0}));
  // With eight digits the alpha comes first: 80 is alpha 128/255 and ff is full red.
  EXPECT_EQ(colour_from_hex("80ff0000"), (Color{1.0, 0.0, 0.0, 128 / 255.0}));
  for (const char* bad : {"", "fff", "ff800", "ff80000", "gg0000", "ff 000"})
    EXPECT_FALSE(colour_from_hex(bad)) << bad;
  // The alpha of 0.2 is not written, so a colour that goes out as hex and back loses its
  // transparency.
  EXPECT_EQ(colour_to_hex(Color{1.0, 128 / 255.0, 0.0, 0.2}), "ff8000");
}

}  // namespace
}  // namespace sim
