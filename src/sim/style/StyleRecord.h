#pragma once
// The style record: a fighter's look (colours, outline, hit spark, up to three auras, who made it) as
// one typed value, and the one check that every style from elsewhere passes.
//
// How the others use it:
//   - anything that receives a style (a peer's pick, match data, a replay, the spectator feed, a style
//     file) calls `sanitize_style(variant)`: a StyleRecord, or the reason it was refused (then the fighter
//     wears the default look). Nil is refused too ("no style record"); check for nil first where "no
//     style" is a normal answer.
//   - `style_to_variant(record)` gives the dictionary that travels (match data, messages, files); it
//     writes the keys in the editor's order, so a record that went through the check comes back byte for
//     byte the same when checked and encoded again.
//   - the view reads the typed fields; aura slots and their expansion into emitters are in
//     AuraEntries.h, the particle settings of a slot in ParticleSettings.h, style files in StyleFiles.h.
//   - nothing of a style enters the simulation's state: colours and auras are presentation only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"
#include "sim/style/ParticleSettings.h"

namespace sim {

// Bounds of a style from elsewhere. Texts past their bound are cut (at a character boundary); a style
// whose encoded form exceeds MAX_STYLE_BYTES, or whose mod_data exceeds MAX_MOD_DATA_BYTES, is refused.
inline constexpr std::size_t MAX_STYLE_BYTES = 256u << 10;
inline constexpr std::size_t MAX_MOD_DATA_BYTES = 16u << 10;
inline constexpr std::size_t MAX_STYLE_NAME_BYTES = 100;
inline constexpr std::size_t MAX_USER_NAME_BYTES = 64;
inline constexpr std::size_t MAX_USER_ID_BYTES = 32;
inline constexpr std::size_t MAX_MODIFIERS = 2000;
inline constexpr std::size_t MAX_AURA_SLOTS = 3;
// Nesting a style record needs (record, auras, slot, settings, vector) and room for mod_data.
inline constexpr std::size_t MAX_STYLE_DEPTH = 16;

inline constexpr std::string_view UNTITLED_STYLE_NAME = "untitled";
inline constexpr std::string_view CUSTOM_HITSPARK = "custom";

// The hit spark presets, in the order of the editor's buttons; "bash" is the game's default spark.
inline constexpr std::array<std::string_view, 10> HITSPARK_PRESETS = {
    "bash", "bash2", "bash3", "fire", "hearts", "petals", "coins", "dust", "acid", "elec"};
// Sprite sets a custom hit spark may show; the empty name shows none.
inline constexpr std::array<std::string_view, 9> HITSPARK_SPRITE_NAMES = {
    "", "bash", "bash2", "bash3", "fire", "hearts", "petals", "acid", "elec"};
inline constexpr std::string_view HITSPARK_SPRITE_NONE_LABEL = "(none)";
// Drawing scale of a sprite set: "elec" is drawn at 1.36 by 0.68, the others at 1 by 1.
engine::Vector2 hitspark_sprite_scale(std::string_view sprite_name);
// "(none)" for the empty name, else the name.
std::string hitspark_sprite_label(std::string_view sprite_name);
bool is_hitspark_preset(std::string_view name);

// The twelve preset pairs of body colour and outline, as six hexadecimal digits.
inline constexpr std::array<std::string_view, 12> SIMPLE_COLORS = {"94e4ff", "ffc1a1", "ecffa4", "fec2ff",
                                                                   "6e8696", "ffea5d", "04579a", "85001f",
                                                                   "008561", "9f42ba", "343537", "ff9444"};
inline constexpr std::array<std::string_view, 12> SIMPLE_OUTLINES = {"04579a", "85001f", "008561", "9f42ba",
                                                                     "343537", "ff9444", "94e4ff", "ffc1a1",
                                                                     "ecffa4", "fec2ff", "6e8696", "ffea5d"};
// True when the body colour's index in SIMPLE_COLORS equals the outline's in SIMPLE_OUTLINES (absent or
// unlisted colours count as -1).
bool is_combo_simple(const std::optional<engine::Color>& color, const std::optional<engine::Color>& outline);

struct AuraSlot {
  bool show = false;
  std::optional<ParticleSettings> settings;
  bool operator==(const AuraSlot&) const = default;
};

struct CustomHitspark {
  // One of HITSPARK_SPRITE_NAMES.
  std::string sprite;
  bool show_particles = false;
  std::optional<ParticleSettings> particles;
  bool show_particles_2 = false;
  std::optional<ParticleSettings> particles_2;
  // Facing left only mirrors the spark instead of also turning it.
  bool flip_when_facing_left = false;
  bool operator==(const CustomHitspark&) const = default;
};

struct StyleRecord {
  std::string style_name{UNTITLED_STYLE_NAME};
  // None: the fighter keeps its own colour / extra colour is not replaced / no outline colour.
  std::optional<engine::Color> character_color;
  std::optional<engine::Color> extra_color_1;
  std::optional<engine::Color> extra_color_2;
  bool use_outline = false;
  std::optional<engine::Color> outline_color;
  // A name of HITSPARK_PRESETS or "custom"; none: the character's own hit effect.
  std::optional<std::string> hitspark;
  std::optional<CustomHitspark> custom_hitspark;
  // The legacy copies of the first two slots, read only when `auras` is absent.
  bool show_aura = false;
  std::optional<ParticleSettings> aura_settings;
  bool show_aura_2 = false;
  std::optional<ParticleSettings> aura_settings_2;
  // At most MAX_AURA_SLOTS; none: the legacy keys hold the auras.
  std::optional<std::vector<AuraSlot>> auras;
  bool mael_effect = false;
  std::string creator;
  std::string creator_id;
  // Later editors, oldest first, at most MAX_MODIFIERS; ids parallel (empty text where none).
  std::vector<std::string> modifiers;
  std::vector<std::string> modifier_ids;
  // Reserved for mods; bounded by MAX_MOD_DATA_BYTES.
  engine::Dictionary mod_data;
  bool allow_others_save = true;
  std::optional<std::int64_t> workshop_id;

  bool operator==(const StyleRecord& other) const;
};

using StyleResult = engine::Expected<StyleRecord>;

// The check of a style from elsewhere. Refused (with the reason): anything but a dictionary, a record
// nested deeper than MAX_STYLE_DEPTH or larger than MAX_STYLE_BYTES encoded, mod_data larger than
// MAX_MOD_DATA_BYTES. Otherwise every key is brought to its kind and range: a wrong type takes the key's
// default, NaN and infinities count as wrong types, texts are cut to their bounds, an unknown hit spark
// preset is dropped (the character's own spark), an unknown sprite becomes the empty one, aura slots past
// the third and keys the record does not know are dropped. Colours are Colors or, as in JSON files, six
// hexadecimal digits.
StyleResult sanitize_style(const engine::Variant& style);

// The dictionary form, keys in the editor's order; optional keys that are none are left out.
engine::Dictionary style_to_variant(const StyleRecord& record);

// The same with every colour as six hexadecimal digits, for JSON files (alpha is dropped; style colours
// are opaque).
engine::Dictionary style_to_json_variant(const StyleRecord& record);

}  // namespace sim
