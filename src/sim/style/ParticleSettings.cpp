/*
 * Keeps one table of rules for the particle settings and uses it to check, default and read them.
 * `sanitize_particle_settings` looks up each incoming key, checks its value by the rule's kind and
 * stores what passes. The typed getters read the stored value and turn to the same table when
 * there is none. The table is built on first use and stays unchanged afterwards, so the rules and
 * the pointers to them remain valid. Hex conversion for colours serves the check and is also
 * offered to callers.
 */
#include "sim/style/ParticleSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace sim {

using engine::Color;
using engine::Dictionary;
using engine::Variant;
using engine::Vector2;

namespace {

// Serves both as the choices of the "shape" rule and as the result of `particle_shape_names`, so a
// name added here is accepted and listed at once. The array size has to follow.
constexpr std::array<std::string_view, 18> SHAPE_NAMES = {
    "circle", "ellipse",       "square",         "triangle",      "star",           "heart",
    "arrow",  "cross",         "line",           "diamond",       "shine",          "shine2",
    "elec",   "hollow circle", "hollow ellipse", "hollow square", "checkerboard 1", "checkerboard 2"};

// The default of both colour rules, and what the colour getter returns when it finds no colour.
const Color WHITE{1.0, 1.0, 1.0, 1.0};

// Fills in what every rule has. A nil default means the key has no value of its own: it is left
// out of the default settings, and a bad value for it is dropped instead of replaced.
ParticleSettingRule row(std::string_view key, SettingKind kind, Variant def) {
  ParticleSettingRule s;
  s.key = key;
  s.kind = kind;
  s.default_value = std::move(def);
  return s;
}

ParticleSettingRule flag(std::string_view key, Variant def, bool meta = false) {
  ParticleSettingRule s = row(key, SettingKind::Flag, std::move(def));
  s.trigger_meta = meta;
  return s;
}

// `min` and `max` bind the check in every case. `emitter` only decides whether `get_setting_min`
// and `get_setting_max` report them.
ParticleSettingRule number(SettingKind kind, std::string_view key, Variant def, double min, double max,
                           bool emitter, double step, SliderCurve curve = SliderCurve::Linear) {
  ParticleSettingRule s = row(key, kind, std::move(def));
  s.min = min;
  s.max = max;
  s.emitter_range = emitter;
  s.step = step;
  s.curve = curve;
  return s;
}

ParticleSettingRule decimal(std::string_view key, Variant def, double min, double max, bool emitter,
                            double step = 0.1, SliderCurve curve = SliderCurve::Linear) {
  return number(SettingKind::Decimal, key, std::move(def), min, max, emitter, step, curve);
}

ParticleSettingRule whole(std::string_view key, Variant def, double min, double max, bool emitter,
                          bool meta = false) {
  ParticleSettingRule s = number(SettingKind::Whole, key, std::move(def), min, max, emitter, 1.0);
  s.trigger_meta = meta;
  return s;
}

// An empty choice list means free text, which the check cuts to a length instead of matching
// against names.
ParticleSettingRule text(std::string_view key, Variant def, std::vector<std::string_view> choices,
                         bool meta = false) {
  ParticleSettingRule s = row(key, SettingKind::Text, std::move(def));
  s.choices = std::move(choices);
  s.trigger_meta = meta;
  return s;
}

ParticleSettingRule colour(std::string_view key) { return row(key, SettingKind::Colour, Variant(WHITE)); }

// The trigger families: an enable flag and a window in ticks (a linger window from 0, or a duration
// from 1 with 30 by default). The first fourteen are the emitter's to pass over by name and have its
// range; the last two came later and only the check holds them to theirs.
struct TriggerFamily {
  std::string_view enable;
  std::string_view window;
  bool duration;
  bool meta;
};

constexpr TriggerFamily TRIGGER_FAMILIES[] = {
    {"trigger_during_combo", "trigger_during_combo_linger", false, true},
    {"trigger_during_melee_attacks", "trigger_during_melee_attacks_linger", false, true},
    {"trigger_while_being_comboed", "trigger_while_being_comboed_linger", false, true},
    {"trigger_low_health", "trigger_low_health_linger", false, true},
    {"trigger_high_health", "trigger_high_health_linger", false, true},
    {"trigger_super_level", "trigger_super_level_linger", false, true},
    {"trigger_after_spawn_projectile", "trigger_after_spawn_projectile_duration", true, true},
    {"trigger_projectiles_active", "trigger_projectiles_active_linger", false, true},
    {"trigger_after_take_damage", "trigger_after_take_damage_duration", true, true},
    {"trigger_after_opponent_take_damage", "trigger_after_opponent_take_damage_duration", true, true},
    {"trigger_after_perfect_parry", "trigger_after_perfect_parry_duration", true, true},
    {"trigger_after_burst", "trigger_after_burst_duration", true, true},
    {"trigger_action_type", "trigger_action_type_linger", false, true},
    {"trigger_during_install", "trigger_during_install_linger", false, true},
    {"trigger_during_taunt", "trigger_during_taunt_linger", false, false},
    {"trigger_during_parry_combo", "trigger_during_parry_combo_linger", false, false},
};

std::vector<ParticleSettingRule> build_table() {
  // The vectors hold views, not copies of the text. That works because the name arrays live as
  // long as the program.
  const std::vector<std::string_view> shapes(SHAPE_NAMES.begin(), SHAPE_NAMES.end());
  const std::vector<std::string_view> emission(std::begin(EMISSION_SHAPE_NAMES),
                                               std::end(EMISSION_SHAPE_NAMES));
  std::vector<ParticleSettingRule> t;
  // Look and motion.
  t.push_back(flag("in_front", false));
  t.push_back(text("shape", "circle", shapes));
  t.push_back(flag("flip_shape", false));
  t.push_back(flag("random_flip", false));
  t.push_back(text("emission_shape", "rectangle", emission));
  t.push_back(decimal("emission_circle_radius", 8.0, 0.0, 32.0, true));
  t.push_back(whole("amount", 16, 1, 32, true));
  t.push_back(decimal("rect_size_x", 4.0, 0.0, 32.0, true));
  t.push_back(decimal("rect_size_y", 4.0, 0.0, 32.0, true));
  t.push_back(decimal("gravity_x", 0.0, -100.0, 100.0, true));
  t.push_back(decimal("gravity_y", 0.0, -100.0, 100.0, true));
  t.push_back(colour("start_color"));
  t.push_back(colour("end_color"));
  // Nil default: with nothing stored, `has` is false and `number` gives 0.0, so a reader that
  // needs to tell "unset" from 0 must ask `has` first.
  t.push_back(decimal("start_alpha", {}, 0.0, 1.0, false, 0.01));
  t.push_back(decimal("end_alpha", {}, 0.0, 1.0, false, 0.01));
  t.push_back(decimal("color_midpoint", 0.5, 0.0, 1.0, false, 0.01));
  t.push_back(decimal("alpha_midpoint", 0.5, 0.0, 1.0, false, 0.01));
  t.push_back(decimal("scale_midpoint", 0.5, 0.0, 1.0, false, 0.01));
  t.push_back(decimal("start_scale", 1.0, 0.0, 5.0, true, 0.01));
  t.push_back(decimal("end_scale", 1.0, 0.0, 5.0, true, 0.01));
  // No range of their own: these bound what a received style can do to the emitter's size and turn.
  t.push_back(decimal("transform_scale_x", 1.0, -5.0, 5.0, false, 0.01));
  t.push_back(decimal("transform_scale_y", 1.0, -5.0, 5.0, false, 0.01));
  t.push_back(decimal("transform_rotation", 0.0, -360.0, 360.0, false, 1.0));
  t.push_back(decimal("x_offset", 0.0, -32.0, 32.0, true));
  t.push_back(decimal("y_offset", 0.0, -32.0, 32.0, true));
  t.push_back(decimal("lifetime", {}, 0.064, 2.0, true, 0.001));
  t.push_back(decimal("angle", 0.0, -360.0, 360.0, true, 1.0));
  t.push_back(flag("flip_with_character", {}));
  t.push_back(flag("cap_framerate", false));
  t.push_back(whole("framerate", 60, 1, 60, true));
  t.push_back(flag("custom_preprocess", false));
  t.push_back(decimal("custom_preprocess_value", 0.0, 0.0, 10.0, false, 0.01, SliderCurve::Exponential));
  t.push_back(flag("preprocess_on_retrigger", false));
  // Emitter parameters, shared by the mirror emitter.
  t.push_back(flag("local_coords", false));
  t.push_back(decimal("speed_scale", 2.0, 0.0, 30.0, true, 0.01, SliderCurve::Exponential));
  t.push_back(decimal("explosiveness", 0.0, 0.0, 1.0, true, 0.01));
  t.push_back(decimal("lifetime_randomness", 0.5, 0.0, 1.0, true, 0.01));
  // A vector rule has no range or step; `checked_vector` limits its length instead.
  t.push_back(row("direction", SettingKind::Vector, Variant(Vector2{0.0, -1.0})));
  t.push_back(decimal("spread", 0.0, 0.0, 180.0, true, 1.0));
  t.push_back(decimal("initial_velocity", 16.0, -100.0, 100.0, true));
  // The default lies above the range on purpose: it takes effect as 1.0.
  t.push_back(decimal("initial_velocity_random", 16.0, 0.0, 1.0, true, 0.01));
  // Each motion key is followed by its random share: the first runs from -100 to 100, the second
  // from 0 to 1.
  for (const auto& [motion, random] :
       {std::pair<std::string_view, std::string_view>{"linear_accel", "linear_accel_random"},
        {"radial_accel", "radial_accel_random"},
        {"tangential_accel", "tangential_accel_random"},
        {"orbit_velocity", "orbit_velocity_random"}}) {
    t.push_back(decimal(motion, 0.0, -100.0, 100.0, true));
    t.push_back(decimal(random, 0.0, 0.0, 1.0, true, 0.01));
  }
  t.push_back(decimal("scale_amount_random", 0.0, 0.0, 1.0, true, 0.01));
  t.push_back(decimal("angle_random", 0.0, 0.0, 1.0, true, 0.01));
  t.push_back(decimal("angular_velocity", 0.0, -1500.0, 1500.0, true, 1.0));
  t.push_back(decimal("angular_velocity_random", 0.0, 0.0, 1.0, true, 0.01));
  t.push_back(decimal("damping", 0.0, 0.0, 200.0, true, 0.1, SliderCurve::Exponential));
  t.push_back(decimal("damping_random", 0.0, 0.0, 1.0, true, 0.01));
  // Read by the aura logic, passed over by the emitter.
  t.push_back(decimal("alpha", 1.0, 0.0, 1.0, false, 0.01));
  t.push_back(flag("disable_on_ko", true, true));
  t.push_back(flag("dynamic_triggers", false, true));
  t.push_back(flag("dynamic_one_shot", false, true));
  t.push_back(flag("triggers_inverted", false, true));
  t.push_back(flag("hide_when_inactive", {}));
  // Any limb name: one the sprite lacks just hides the aura.
  t.push_back(text("attach_limb", {}, {}));
  t.push_back(flag("attach_pair_mirror", {}));
  t.push_back(flag("attach_position_only", {}));
  t.push_back(flag("attach_consistent_side", {}));
  t.push_back(decimal("attach_eye_spacing", 6.0, 0.0, 40.0, false));
  t.push_back(decimal("attach_eye_left_y_offset", 0.0, -20.0, 20.0, false));
  t.push_back(decimal("attach_eye_right_y_offset", 0.0, -20.0, 20.0, false));
  // The triggers.
  for (const TriggerFamily& family : TRIGGER_FAMILIES) {
    t.push_back(flag(family.enable, false, family.meta));
    // `duration` picks both default and minimum: a duration starts at 30 within 1 to 120, a linger
    // at 0 within 0 to 120. `meta` is passed twice, once as the emitter range and once as the
    // trigger mark.
    t.push_back(whole(family.window, family.duration ? 30 : 0, family.duration ? 1 : 0, 120, family.meta,
                      family.meta));
    // Four families have one more setting, added straight after their window so that the table
    // keeps each family together.
    if (family.enable == "trigger_low_health") {
      t.push_back(whole("trigger_low_health_threshold", 30, 1, 100, true, true));
    } else if (family.enable == "trigger_high_health") {
      t.push_back(whole("trigger_high_health_threshold", 70, 1, 100, true, true));
    } else if (family.enable == "trigger_super_level") {
      t.push_back(whole("trigger_super_level_min", 1, 1, 9, true, true));
    } else if (family.enable == "trigger_action_type") {
      t.push_back(text("trigger_action_type_value", "Attack",
                       {std::begin(ACTION_TYPE_NAMES), std::end(ACTION_TYPE_NAMES)}, true));
    }
  }
  return t;
}

// `rows` must stay declared before `index`: members are initialized in declaration order, and the
// index is built by walking the finished rows. It stores positions, and its keys are views of the
// same text the rules refer to.
struct Table {
  std::vector<ParticleSettingRule> rows = build_table();
  std::unordered_map<std::string_view, std::size_t> index = [this] {
    std::unordered_map<std::string_view, std::size_t> out;
    // `emplace` keeps the first entry, so if a key were listed twice the lookup would find the
    // earlier rule.
    for (std::size_t i = 0; i < rows.size(); ++i) out.emplace(rows[i].key, i);
    return out;
  }();
};

const Table& table() {
  // A local static is built once, at the first call, even when several threads arrive together.
  static const Table t;
  return t;
}

// Cuts a text to at most max_bytes without splitting a UTF-8 character.
std::string cut_text(const std::string& text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // `text[end]` is the first byte to be dropped. If it continues a character, the cut moves back
  // to that character's start: with a limit of 4, "abc" plus a two-byte character gives "abc".
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Takes whole and real numbers only; a bool or a numeric string gives nothing. NaN and infinity
// are refused here because a clamp would let NaN through and the cast to a whole number needs a
// finite value.
std::optional<double> finite_number(const Variant& v) {
  double d = 0.0;
  if (v.is_int()) {
    d = static_cast<double>(v.as_int());
  } else if (v.is_real()) {
    d = v.as_real();
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// Accepts a colour value or its hex text. One part that is not finite fails the whole colour,
// while finite parts outside 0 to 1 are clamped.
std::optional<Color> checked_colour(const Variant& v) {
  Color c;
  if (v.is_color()) {
    c = v.as_color();
  } else if (v.is_string()) {
    std::optional<Color> parsed = colour_from_hex(v.as_string());
    if (!parsed) return std::nullopt;
    c = *parsed;
  } else {
    return std::nullopt;
  }
  // The loop runs over pointers so that the clamp writes back into `c`.
  for (double* part : {&c.r, &c.g, &c.b, &c.a}) {
    if (!std::isfinite(*part)) return std::nullopt;
    *part = std::clamp(*part, 0.0, 1.0);
  }
  return c;
}

std::optional<Vector2> checked_vector(const Variant& v) {
  Vector2 out;
  if (v.is_vector2()) {
    out = v.as_vector2();
  } else if (v.is_dictionary()) {
    // The JSON form of a vector.
    const std::optional<double> x = finite_number(v.as_dictionary().get("x"));
    const std::optional<double> y = finite_number(v.as_dictionary().get("y"));
    // The dictionary must hold exactly x and y, both finite numbers; an extra key fails it.
    if (!x || !y || v.as_dictionary().size() != 2) return std::nullopt;
    out = {*x, *y};
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(out.x) || !std::isfinite(out.y)) return std::nullopt;
  // A direction: only its heading counts, so a longer one is brought to unit length.
  // The margin keeps the check a fixed point: a vector it brought to unit length may come out a hair
  // over 1.
  const double length = std::hypot(out.x, out.y);
  // (3, 4) has length 5 and becomes (0.6, 0.8), while (0.3, 0.4) stays as it is. A zero vector
  // never gets here, so there is no division by zero.
  if (length > 1.0 + 1e-9) out = {out.x / length, out.y / length};
  return out;
}

// The checked value of one listed key, or nil when it fails.
Variant checked_value(const ParticleSettingRule& rule, const Variant& v) {
  switch (rule.kind) {
    case SettingKind::Flag:
      // No conversion: the numbers 0 and 1 fail as flags.
      return v.is_bool() ? v : Variant();
    case SettingKind::Whole: {
      const std::optional<double> d = finite_number(v);
      if (!d) return {};
      // The fraction is cut off first, then the range applied: for "framerate", 7.9 becomes 7, 200
      // becomes 60 and 0.5 becomes 1. Clamping before the cast keeps a huge number within what the
      // integer type can hold.
      return static_cast<std::int64_t>(std::clamp(std::trunc(*d), rule.min, rule.max));
    }
    case SettingKind::Decimal: {
      const std::optional<double> d = finite_number(v);
      if (!d) return {};
      return std::clamp(*d, rule.min, rule.max);
    }
    case SettingKind::Text: {
      if (!v.is_string()) return {};
      if (rule.choices.empty()) return cut_text(v.as_string(), MAX_SETTING_TEXT_BYTES);
      // The match is exact, including case, so "Circle" is not "circle".
      const bool known =
          std::find(rule.choices.begin(), rule.choices.end(), v.as_string()) != rule.choices.end();
      return known ? v : Variant();
    }
    case SettingKind::Colour: {
      const std::optional<Color> c = checked_colour(v);
      return c ? Variant(*c) : Variant();
    }
    case SettingKind::Vector: {
      const std::optional<Vector2> d = checked_vector(v);
      return d ? Variant(*d) : Variant();
    }
  }
  return {};
}

// Returns -1 for a character that is no hex digit, which `colour_from_hex` tests before it uses
// the value.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const std::vector<ParticleSettingRule>& particle_settings_table() { return table().rows; }

// Null for a key that is not listed. Otherwise the pointer leads into the shared table, and the
// caller does not own it.
const ParticleSettingRule* find_particle_setting(std::string_view key) {
  const auto it = table().index.find(key);
  return it == table().index.end() ? nullptr : &table().rows[it->second];
}

std::span<const std::string_view> particle_shape_names() { return SHAPE_NAMES; }

// Empty for an unknown key and also for a listed one without an emitter range: "amount" gives 1,
// but "transform_scale_x" gives nothing although the check holds it to -5.
std::optional<double> get_setting_min(std::string_view key) {
  const ParticleSettingRule* rule = find_particle_setting(key);
  if (!rule || !rule->emitter_range) return std::nullopt;
  return rule->min;
}

std::optional<double> get_setting_max(std::string_view key) {
  const ParticleSettingRule* rule = find_particle_setting(key);
  if (!rule || !rule->emitter_range) return std::nullopt;
  return rule->max;
}

// Looks only at stored values. A getter can still return a table default for a key that this
// reports as missing.
bool ParticleSettings::has(std::string_view key) const { return values.has(Variant(key)); }

namespace {
// A stored nil counts as absent. The result points into `values` or into the table, and is null
// when neither has a value, so it should be used before `values` changes.
const Variant* stored_or_default(const Dictionary& values, std::string_view key) {
  if (const Variant* v = values.find(Variant(key)); v && !v->is_nil()) return v;
  const ParticleSettingRule* rule = find_particle_setting(key);
  return rule && !rule->default_value.is_nil() ? &rule->default_value : nullptr;
}
}  // namespace

double ParticleSettings::number(std::string_view key) const {
  const Variant* v = stored_or_default(values, key);
  if (!v) return 0.0;
  // A stored value of another type gives 0.0, not the table's default; the default steps in only
  // when nothing is stored. The other getters follow the same order with their own fallbacks.
  return v->is_int() ? static_cast<double>(v->as_int()) : v->is_real() ? v->as_real() : 0.0;
}

bool ParticleSettings::flag(std::string_view key) const {
  const Variant* v = stored_or_default(values, key);
  return v && v->is_bool() && v->as_bool();
}

std::string ParticleSettings::text(std::string_view key) const {
  const Variant* v = stored_or_default(values, key);
  return v && v->is_string() ? v->as_string() : std::string();
}

Color ParticleSettings::colour(std::string_view key) const {
  const Variant* v = stored_or_default(values, key);
  return v && v->is_color() ? v->as_color() : WHITE;
}

Vector2 ParticleSettings::vector(std::string_view key) const {
  const Variant* v = stored_or_default(values, key);
  // The fallback equals the default of "direction", the one vector rule in the table.
  return v && v->is_vector2() ? v->as_vector2() : Vector2{0.0, -1.0};
}

ParticleSettings default_particle_settings() {
  ParticleSettings out;
  for (const ParticleSettingRule& rule : particle_settings_table()) {
    // Keys with a nil default are left out, so `has` stays false for "lifetime" or "start_alpha"
    // in the result.
    if (!rule.default_value.is_nil()) out.values.set(Variant(rule.key), rule.default_value);
  }
  return out;
}

// Only a value that is not a dictionary gives nullopt. An empty dictionary gives empty settings,
// and keys absent from the input are not filled in, so the getters supply their defaults later.
std::optional<ParticleSettings> sanitize_particle_settings(const Variant& value) {
  if (!value.is_dictionary()) return std::nullopt;
  ParticleSettings out;
  for (const auto& [key, item] : value.as_dictionary()) {
    if (!key.is_string()) continue;
    const ParticleSettingRule* rule = find_particle_setting(key.as_string());
    if (!rule) continue;
    Variant checked = checked_value(*rule, item);
    // A failed value is replaced by the rule's default as it stands, without a clamp. With a nil
    // default the key is dropped: a text given for "amount" becomes 16, one given for "lifetime"
    // disappears.
    if (checked.is_nil()) checked = rule->default_value;
    if (!checked.is_nil()) out.values.set(key, std::move(checked));
  }
  return out;
}

// Takes six or eight digits in either case with no leading sign. Any other length or character
// gives nullopt.
std::optional<Color> colour_from_hex(std::string_view text) {
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  std::array<int, 4> bytes{255, 255, 255, 255};
  const std::size_t count = text.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    const int hi = hex_digit(text[2 * i]);
    const int lo = hex_digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = hi * 16 + lo;
  }
  // Eight digits carry alpha first.
  if (count == 4) return Color{bytes[1] / 255.0, bytes[2] / 255.0, bytes[3] / 255.0, bytes[0] / 255.0};
  return Color{bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0, 1.0};
}

// Writes six lower-case digits and leaves alpha out, so a colour that goes through text and back
// returns opaque.
std::string colour_to_hex(const Color& colour) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (double part : {colour.r, colour.g, colour.b}) {
    // The clamp keeps the byte within 0 to 255 and so both digit lookups inside the table; a part
    // that is not finite is written as 0.
    const double held = std::isfinite(part) ? std::clamp(part, 0.0, 1.0) : 0.0;
    // Rounds to the nearest byte: 0.5 gives 127.5, then 128, written as "80".
    const int byte = static_cast<int>(std::lround(held * 255.0));
    out += DIGITS[byte / 16];
    out += DIGITS[byte % 16];
  }
  return out;
}

}  // namespace sim
