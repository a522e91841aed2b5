/*
 * Builds plain dictionaries instead of checked records, so a test can damage them before they
 * reach sanitize_style. full_style() calls aura_settings() for the top-level aura and for two of
 * the three aura slots, and both functions start from default_particle_settings() and override a
 * few keys.
 */
#pragma once
// A full style record as the editor writes it, for the style tests.

#include "engine/Variant.h"
#include "sim/style/ParticleSettings.h"

namespace sim::test {

// The default amount of 24 differs from both the fallback 16 and the upper limit 32, so a test can
// tell a kept value from a repaired one.
inline engine::Dictionary aura_settings(const char* limb, std::int64_t amount = 24) {
  engine::Dictionary settings = default_particle_settings().values;
  settings.set("amount", amount);
  settings.set("attach_limb", limb);
  settings.set("start_color", engine::Color{1.0, 0.5, 0.25, 1.0});
  settings.set("start_alpha", 0.5);
  settings.set("trigger_during_combo", true);
  settings.set("trigger_during_combo_linger", 12);
  return settings;
}

// Unset parts are present with nil values, and the middle aura slot is hidden and has no settings.
// The tests depend on this layout and on these exact values, so a change here has to be matched
// there.
inline engine::Dictionary full_style(const char* name = "Red Fox") {
  using engine::Array;
  using engine::Color;
  using engine::Dictionary;
  using engine::Variant;
  Dictionary spark_particles = default_particle_settings().values;
  spark_particles.set("explosiveness", 1.0);
  spark_particles.set("in_front", true);
  return Dictionary{
      {"style_name", name},
      {"character_color", Color{1.0, 0.2, 0.1, 1.0}},
      {"extra_color_1", Color{0.0, 1.0, 0.0, 1.0}},
      {"extra_color_2", Variant()},
      {"use_outline", true},
      {"outline_color", Color{0.0, 0.0, 0.0, 1.0}},
      {"hitspark", "custom"},
      {"custom_hitspark", Dictionary{{"sprite", "fire"},
                                     {"show_particles", true},
                                     {"particles", spark_particles},
                                     {"show_particles_2", false},
                                     {"particles_2", Variant()},
                                     {"flip_when_facing_left", true}}},
      {"show_aura", true},
      {"aura_settings", aura_settings("Hands")},
      {"show_aura_2", false},
      {"aura_settings_2", Variant()},
      {"auras", Array{Dictionary{{"show", true}, {"settings", aura_settings("Hands")}},
                      Dictionary{{"show", false}, {"settings", Variant()}},
                      Dictionary{{"show", true}, {"settings", aura_settings("")}}}},
      {"mael_effect", false},
      {"creator", "fox"},
      {"creator_id", "7656"},
      {"modifiers", Array{"otter"}},
      {"modifier_ids", Array{""}},
      {"mod_data", Dictionary{{"my_mod", Dictionary{{"level", 3}}}}},
      {"allow_others_save", true},
  };
}

}  // namespace sim::test
