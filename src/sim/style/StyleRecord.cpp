/*
 * Turns an untyped dictionary into a StyleRecord and back. sanitize_style first bounds the size
 * and depth of the input, then picks out the fields it knows through the small readers, where a
 * value of the wrong kind gives none, false or a fallback; other keys are not carried over.
 * style_to_variant writes a record out as a dictionary, and both equality and the JSON form are
 * built on it. A new field therefore has to be added to both functions, or it is lost on the way
 * through a file.
 */
#include "sim/style/StyleRecord.h"

#include <algorithm>
#include <cmath>

#include "engine/MsgPack.h"

namespace sim {

using engine::Array;
using engine::Color;
using engine::Dictionary;
using engine::Variant;

namespace {

// Cuts only between whole UTF-8 characters. With max_bytes 4 and "abcé" (5 bytes, the é being
// two), text[4] is the second byte of the é, so the cut moves back to 3 and gives "abc".
std::string cut_text(const std::string& text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// An upper bound of the encoded size, walked without recursion limits of its own beyond `max_depth` and
// given up once past `budget`: an array that holds itself, or a million tiny entries, cost no more than the
// budget before the walk stops.
engine::Expected<std::size_t> bounded_size(const Variant& value, std::size_t budget, std::size_t max_depth) {
  struct Frame {
    const Variant* value;
    std::size_t depth;
  };
  // The stack holds pointers into the value, so the value must stay unchanged during the walk. The
  // outermost value has depth 1.
  std::vector<Frame> stack{{&value, 1}};
  std::size_t total = 0;
  while (!stack.empty()) {
    const Frame frame = stack.back();
    stack.pop_back();
    // This also ends the walk through an array that holds itself, since each round goes one level
    // deeper.
    if (frame.depth > max_depth) return engine::fail("nested deeper than " + std::to_string(max_depth));
    const Variant& v = *frame.value;
    switch (v.type()) {
      case Variant::Type::String:
        // The largest MessagePack header of a text is 5 bytes: a type byte and a four-byte length.
        total += v.as_string().size() + 5;
        break;
      case Variant::Type::Bytes:
        total += v.as_bytes().size() + 5;
        break;
      case Variant::Type::Color:
        total += 35;
        break;
      case Variant::Type::Vector2:
        total += 18;
        break;
      case Variant::Type::Array:
        total += 5;
        for (const Variant& item : v.as_array()) {
          stack.push_back({&item, frame.depth + 1});
          // This break leaves only the loop over the items; the check after the switch then turns
          // the overrun into a failure. Testing at each item keeps the stack from growing to the
          // length of a huge array.
          if (++total > budget) break;
        }
        break;
      case Variant::Type::Dictionary:
        total += 5;
        for (const auto& [key, item] : v.as_dictionary()) {
          stack.push_back({&key, frame.depth + 1});
          stack.push_back({&item, frame.depth + 1});
          if (++total > budget) break;
        }
        break;
      default:
        // A whole number or a real takes at most 9 bytes, a type byte and eight of data; nil and
        // flags are counted the same.
        total += 9;
        break;
    }
    if (total > budget) return engine::fail("larger than " + std::to_string(budget) + " bytes");
  }
  return total;
}

std::optional<Color> read_colour(const Variant* v) {
  if (!v) return std::nullopt;
  std::optional<Color> c;
  if (v->is_color()) {
    c = v->as_color();
  } else if (v->is_string()) {
    c = colour_from_hex(v->as_string());
  }
  if (!c) return std::nullopt;
  for (double* part : {&c->r, &c->g, &c->b, &c->a}) {
    // The test has to come before the clamp, since std::clamp hands NaN back unchanged. One
    // component that is not finite discards the whole colour, while 1.5 merely becomes 1.0.
    if (!std::isfinite(*part)) return std::nullopt;
    *part = std::clamp(*part, 0.0, 1.0);
  }
  return c;
}

// Only a stored true counts: a missing key, the number 1 or the text "true" reads as false.
bool read_flag(const Variant* v) { return v && v->is_bool() && v->as_bool(); }

// The fallback stands in for a missing or non-text value only; an empty text is kept as it is.
std::string read_text(const Variant* v, std::size_t max_bytes, std::string_view fallback = {}) {
  return v && v->is_string() ? cut_text(v->as_string(), max_bytes) : std::string(fallback);
}

std::optional<ParticleSettings> read_settings(const Variant* v) {
  return v ? sanitize_particle_settings(*v) : std::nullopt;
}

// The last MAX_MODIFIERS entries.
template <class F>
std::vector<std::string> read_names(const Variant* v, F&& entry) {
  std::vector<std::string> out;
  if (!v || !v->is_array()) return out;
  for (const Variant& item : v->as_array()) {
    if (std::optional<std::string> name = entry(item)) out.push_back(std::move(*name));
  }
  if (out.size() > MAX_MODIFIERS) out.erase(out.begin(), out.end() - MAX_MODIFIERS);
  return out;
}

Variant colour_variant(const std::optional<Color>& c) { return c ? Variant(*c) : Variant(); }
Variant settings_variant(const std::optional<ParticleSettings>& s) {
  return s ? Variant(s->values) : Variant();
}

Array names_variant(const std::vector<std::string>& names) {
  Array out;
  for (const std::string& name : names) out.push_back(name);
  return out;
}

// Colours as six digits, in the record and inside its particle settings.
Variant colours_to_hex(const Variant& v) {
  // Alpha is lost here: red at half opacity becomes "ff0000".
  if (v.is_color()) return colour_to_hex(v.as_color());
  if (v.is_array()) {
    Array out;
    for (const Variant& item : v.as_array()) out.push_back(colours_to_hex(item));
    return out;
  }
  if (v.is_dictionary()) {
    Dictionary out;
    for (const auto& [key, item] : v.as_dictionary()) out.set(key, colours_to_hex(item));
    return out;
  }
  return v;
}

}  // namespace

engine::Vector2 hitspark_sprite_scale(std::string_view sprite_name) {
  // "elec" gets twice the factor across that it gets along the other axis (1.36 against 0.68); any
  // other name, unknown ones included, keeps 1.
  return sprite_name == "elec" ? engine::Vector2{1.36, 0.68} : engine::Vector2{1.0, 1.0};
}

std::string hitspark_sprite_label(std::string_view sprite_name) {
  return sprite_name.empty() ? std::string(HITSPARK_SPRITE_NONE_LABEL) : std::string(sprite_name);
}

bool is_hitspark_preset(std::string_view name) {
  return std::find(HITSPARK_PRESETS.begin(), HITSPARK_PRESETS.end(), name) != HITSPARK_PRESETS.end();
}

// True when the two colours stand at the same place in their tables. An unset colour gives -1, so
// two unset ones match, while a listed colour with an unset outline does not.
bool is_combo_simple(const std::optional<Color>& color, const std::optional<Color>& outline) {
  const auto index = [](const std::optional<Color>& c, std::span<const std::string_view> table) -> int {
    if (!c) return -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (colour_from_hex(table[i]) == c) return static_cast<int>(i);
    }
    return -1;
  };
  return index(color, SIMPLE_COLORS) == index(outline, SIMPLE_OUTLINES);
}

// Two records are equal when their dictionaries are, so a field that style_to_variant leaves out
// would not take part in the comparison.
bool StyleRecord::operator==(const StyleRecord& other) const {
  return style_to_variant(*this) == style_to_variant(other);
}

StyleResult sanitize_style(const Variant& style) {
  if (style.is_nil()) return engine::fail("no style record");
  if (!style.is_dictionary()) return engine::fail("a style record must be a dictionary");
  // Twice the cap bounds the walk; the exact encoded size decides.
  if (engine::Expected<std::size_t> size = bounded_size(style, 2 * MAX_STYLE_BYTES, MAX_STYLE_DEPTH); !size) {
    return engine::fail("the style record is " + size.error());
  }
  // Encoding waits until the walk has passed, so encode_msgpack never gets a value that holds
  // itself.
  if (const std::size_t bytes = engine::encode_msgpack(style).size(); bytes > MAX_STYLE_BYTES) {
    return engine::fail("the style record is " + std::to_string(bytes) + " bytes, more than " +
                        std::to_string(MAX_STYLE_BYTES));
  }
  const Dictionary& in = style.as_dictionary();
  const auto at = [&in](const char* key) { return in.find(key); };

  StyleRecord out;
  if (const Variant* mod_data = at("mod_data"); mod_data && mod_data->is_dictionary()) {
    // After the size checks above, this is the one thing that still refuses the whole style; a bad
    // value in another field costs only that field.
    if (const std::size_t bytes = engine::encode_msgpack(*mod_data).size(); bytes > MAX_MOD_DATA_BYTES) {
      return engine::fail("mod_data is " + std::to_string(bytes) + " bytes, more than " +
                          std::to_string(MAX_MOD_DATA_BYTES));
    }
    out.mod_data = mod_data->as_dictionary().duplicate(true);
  }

  out.style_name = read_text(at("style_name"), MAX_STYLE_NAME_BYTES, UNTITLED_STYLE_NAME);
  out.character_color = read_colour(at("character_color"));
  out.extra_color_1 = read_colour(at("extra_color_1"));
  out.extra_color_2 = read_colour(at("extra_color_2"));
  out.use_outline = read_flag(at("use_outline"));
  out.outline_color = read_colour(at("outline_color"));

  if (const Variant* hitspark = at("hitspark"); hitspark && hitspark->is_string()) {
    const std::string& name = hitspark->as_string();
    if (name == CUSTOM_HITSPARK || is_hitspark_preset(name)) out.hitspark = name;
  }
  // Any dictionary here gives a custom spark, even an empty one. Its members are checked one by
  // one, and an unlisted sprite name leaves the sprite as a new CustomHitspark has it.
  if (const Variant* spark = at("custom_hitspark"); spark && spark->is_dictionary()) {
    const Dictionary& s = spark->as_dictionary();
    CustomHitspark custom;
    if (const Variant* sprite = s.find("sprite");
        sprite && sprite->is_string() &&
        std::find(HITSPARK_SPRITE_NAMES.begin(), HITSPARK_SPRITE_NAMES.end(), sprite->as_string()) !=
            HITSPARK_SPRITE_NAMES.end()) {
      custom.sprite = sprite->as_string();
    }
    custom.show_particles = read_flag(s.find("show_particles"));
    custom.particles = read_settings(s.find("particles"));
    custom.show_particles_2 = read_flag(s.find("show_particles_2"));
    custom.particles_2 = read_settings(s.find("particles_2"));
    custom.flip_when_facing_left = read_flag(s.find("flip_when_facing_left"));
    out.custom_hitspark = std::move(custom);
  }

  out.show_aura = read_flag(at("show_aura"));
  out.aura_settings = read_settings(at("aura_settings"));
  out.show_aura_2 = read_flag(at("show_aura_2"));
  out.aura_settings_2 = read_settings(at("aura_settings_2"));
  if (const Variant* auras = at("auras"); auras && auras->is_array()) {
    std::vector<AuraSlot> slots;
    for (const Variant& entry : auras->as_array()) {
      if (!entry.is_dictionary()) continue;
      // Entries that are not dictionaries were passed over above and use up no slot; slots past
      // the limit are dropped without refusing the style.
      if (slots.size() == MAX_AURA_SLOTS) break;
      slots.push_back({read_flag(entry.as_dictionary().find("show")),
                       read_settings(entry.as_dictionary().find("settings"))});
    }
    // An array without a usable entry still gives an empty list, which style_to_variant writes
    // back as an empty array.
    out.auras = std::move(slots);
  }
  out.mael_effect = read_flag(at("mael_effect"));

  out.creator = read_text(at("creator"), MAX_USER_NAME_BYTES);
  out.creator_id = read_text(at("creator_id"), MAX_USER_ID_BYTES);
  out.modifiers = read_names(at("modifiers"), [](const Variant& item) -> std::optional<std::string> {
    if (!item.is_string()) return std::nullopt;
    return cut_text(item.as_string(), MAX_USER_NAME_BYTES);
  });
  out.modifier_ids = read_names(at("modifier_ids"), [](const Variant& item) -> std::optional<std::string> {
    if (item.is_int()) return std::to_string(item.as_int());
    if (item.is_string()) return cut_text(item.as_string(), MAX_USER_ID_BYTES);
    // An entry of another kind becomes an empty id, where the modifiers list would drop it, so the
    // ids after it do not move up.
    return std::string();
  });
  if (const Variant* allow = at("allow_others_save"); allow && allow->is_bool()) {
    out.allow_others_save = allow->as_bool();
  }
  if (const Variant* id = at("workshop_id"); id && id->is_int()) out.workshop_id = id->as_int();
  // A checked record always passes again: its texts, lists and settings are bounded well inside
  // MAX_STYLE_BYTES (2,000 names and ids, seven settings dictionaries, mod_data), whatever came in.
  return out;
}

// Colours and settings that are none are written as nil under their key, while hitspark,
// custom_hitspark, auras and workshop_id leave the key out when unset. sanitize_style reads nil
// and a missing key alike, so both forms come back as the same field.
Dictionary style_to_variant(const StyleRecord& r) {
  Dictionary out;
  out.set("style_name", r.style_name);
  out.set("character_color", colour_variant(r.character_color));
  out.set("extra_color_1", colour_variant(r.extra_color_1));
  out.set("extra_color_2", colour_variant(r.extra_color_2));
  out.set("use_outline", r.use_outline);
  out.set("outline_color", colour_variant(r.outline_color));
  if (r.hitspark) out.set("hitspark", *r.hitspark);
  if (r.custom_hitspark) {
    const CustomHitspark& c = *r.custom_hitspark;
    Dictionary spark;
    spark.set("sprite", c.sprite);
    spark.set("show_particles", c.show_particles);
    spark.set("particles", settings_variant(c.particles));
    spark.set("show_particles_2", c.show_particles_2);
    spark.set("particles_2", settings_variant(c.particles_2));
    spark.set("flip_when_facing_left", c.flip_when_facing_left);
    out.set("custom_hitspark", spark);
  }
  out.set("show_aura", r.show_aura);
  out.set("aura_settings", settings_variant(r.aura_settings));
  out.set("show_aura_2", r.show_aura_2);
  out.set("aura_settings_2", settings_variant(r.aura_settings_2));
  if (r.auras) {
    Array slots;
    for (const AuraSlot& slot : *r.auras) {
      slots.push_back(Dictionary{{"show", slot.show}, {"settings", settings_variant(slot.settings)}});
    }
    out.set("auras", slots);
  }
  out.set("mael_effect", r.mael_effect);
  out.set("creator", r.creator);
  out.set("creator_id", r.creator_id);
  out.set("modifiers", names_variant(r.modifiers));
  out.set("modifier_ids", names_variant(r.modifier_ids));
  out.set("mod_data", r.mod_data.duplicate(true));
  out.set("allow_others_save", r.allow_others_save);
  if (r.workshop_id) out.set("workshop_id", *r.workshop_id);
  return out;
}

Dictionary style_to_json_variant(const StyleRecord& record) {
  Dictionary out = style_to_variant(record);
  // The loop walks a second dictionary because `out` is changed on the way.
  for (const auto& [key, item] : style_to_variant(record)) {
    // mod_data is the mods' own: its values are left as they are.
    if (key != Variant("mod_data")) out.set(key, colours_to_hex(item));
  }
  return out;
}

}  // namespace sim
