#pragma once
// Particle settings: the dictionary that configures one particle emitter (an aura, a custom hit spark's
// particle slot). Everything about a key lives in one table, `particle_settings_table()`: its kind, its
// default (or none), its range, whether the emitter itself clamps to that range, and the slider step and
// curve an editor shows it with. The check of settings from elsewhere, the defaults, the emitter's ranges
// and the editors' sliders all read that table, so a key is added in one place.
//
// How the others use it:
//   - the view loads an emitter from `ParticleSettings::values` in order (the order is the order of
//     application: a later `start_alpha` overrides `start_color`'s alpha), and reads single keys with
//     the typed getters, which fall back to the table's default;
//   - editors build their controls from the table rows (`min`, `max`, `step`, `curve`, `choices`);
//   - settings from anywhere but our own editor go through `sanitize_particle_settings` (the style
//     check does that for every slot), which keeps only listed keys of the right kind, finite and in
//     range, so a reader never sees NaN, a huge count or a wrong type.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Variant.h"

namespace sim {

enum class SettingKind { Flag, Whole, Decimal, Text, Colour, Vector };

// How a slider maps its handle to the value; an exponential slider gives the low end more room.
enum class SliderCurve { Linear, Exponential };

struct ParticleSettingRule {
  std::string_view key;
  SettingKind kind;
  // Nil for the keys that `default_particle_settings()` leaves out (the emitter's own value holds).
  engine::Variant default_value;
  // Every numeric key has a range: values from elsewhere are clamped into it.
  double min = 0.0;
  double max = 0.0;
  // The emitter clamps this key itself; `get_setting_min`/`get_setting_max` answer only for these.
  bool emitter_range = false;
  double step = 0.0;
  SliderCurve curve = SliderCurve::Linear;
  // For text keys with a closed vocabulary; empty means any text (bounded in length).
  std::vector<std::string_view> choices;
  // Passed over by the emitter: the fighter's aura triggers read it from the dictionary.
  bool trigger_meta = false;
};

// Texts inside particle settings (a limb name, a shape) are short; longer ones are cut.
inline constexpr std::size_t MAX_SETTING_TEXT_BYTES = 64;

// Every key in the order the defaults list them.
const std::vector<ParticleSettingRule>& particle_settings_table();
const ParticleSettingRule* find_particle_setting(std::string_view key);

// The shape names, in the order editors list them.
std::span<const std::string_view> particle_shape_names();
inline constexpr std::string_view EMISSION_SHAPE_NAMES[] = {"rectangle", "circle"};
inline constexpr std::string_view ACTION_TYPE_NAMES[] = {"Movement", "Defense", "Attack", "Special", "Super"};

// The emitter's own range of a key, or none for a key it does not clamp.
std::optional<double> get_setting_min(std::string_view key);
std::optional<double> get_setting_max(std::string_view key);

// A checked settings dictionary. Build it with `sanitize_particle_settings` or `default_particle_settings`.
struct ParticleSettings {
  engine::Dictionary values;

  bool has(std::string_view key) const;
  // The stored value, or the table's default when absent (0, false, "", white, (0, -1) when the table
  // has none either).
  double number(std::string_view key) const;
  bool flag(std::string_view key) const;
  std::string text(std::string_view key) const;
  engine::Color colour(std::string_view key) const;
  engine::Vector2 vector(std::string_view key) const;

  bool operator==(const ParticleSettings& other) const { return values == other.values; }
};

// A fresh dictionary of every key that has a default (95 keys), in table order.
ParticleSettings default_particle_settings();

// Settings from elsewhere: none for a value that is not a dictionary. Listed keys keep their value when it
// is of the key's kind (numbers finite, clamped into the range; whole keys cut to whole numbers, decimal
// keys held as reals; closed texts one of their choices; colours finite, components held to 0..1;
// vectors finite, at most unit length); otherwise the default takes its place, or the key goes when it has
// none. Keys the table does not list are dropped. The order of the kept keys is the given order.
std::optional<ParticleSettings> sanitize_particle_settings(const engine::Variant& value);

// Colours as text: six hexadecimal digits (red, green, blue) or eight (alpha first). Used where colours
// travel as text (JSON match files).
std::optional<engine::Color> colour_from_hex(std::string_view text);
// Six digits, lower case; alpha is not written.
std::string colour_to_hex(const engine::Color& colour);

}  // namespace sim
