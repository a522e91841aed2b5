/*
 * Copies settings from the match data into a fighter's fields, driven by a table that pairs each
 * key with a member pointer and a rule. apply_match_settings walks the table, not the data, so an
 * unknown key is never looked at. For each value present, apply_one converts it through the
 * registry's codec, checks its range and only then writes the field. A refusal is logged and
 * collected without stopping the walk, and the first one becomes the error of the result.
 */
#include "sim/fighter/MatchSettings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/fixed/Fixed.h"

namespace sim {

namespace {

constexpr std::string_view LOG = "MatchSettings";

// A pointer to member names the field without a fighter, so one static table serves them all.
struct FlagSetting {
  bool Fighter::*field;
};

// Both bounds are allowed values: 100 passes for a factor, anything above is refused.
struct DecimalSetting {
  Fixed Fighter::*field;
  Fixed min;
  Fixed max;
};

struct WholeSetting {
  std::int64_t Fighter::*field;
  std::int64_t min;
  std::int64_t max;
  // Out-of-range values are held to the range instead of refused.
  bool clamp = false;
};

// The kind of rule held here also picks the type the value is converted to in apply_one.
struct Setting {
  const char* key;
  std::variant<FlagSetting, DecimalSetting, WholeSetting> rule;
};

// Factors below 0 would heal on hit or run time backwards; above 100 no match is playable.
constexpr Fixed FACTOR_MIN = Fixed::zero();
constexpr Fixed FACTOR_MAX = Fixed::from_int(100);

// The match holds its stage to this width; the fighters must see the same walls.
constexpr std::int64_t STAGE_WIDTH_MIN = 100;
constexpr std::int64_t STAGE_WIDTH_MAX = 50000;

// The order here is the order of applied and refused, and so decides which refusal is reported as
// the error. The array size must follow the entries: with too few of them, the rest would be
// filled with null keys, which the lookup cannot take.
const std::array<Setting, 22>& whitelist() {
  static const std::array<Setting, 22> settings{{
      {"stage_width", WholeSetting{&Fighter::stage_width, STAGE_WIDTH_MIN, STAGE_WIDTH_MAX, true}},
      {"gravity_enabled", FlagSetting{&Fighter::gravity_enabled}},
      {"has_ceiling", FlagSetting{&Fighter::has_ceiling}},
      {"ceiling_height", WholeSetting{&Fighter::ceiling_height, 0, STAGE_WIDTH_MAX}},
      {"di_enabled", FlagSetting{&Fighter::di_enabled}},
      {"prorated_di", FlagSetting{&Fighter::prorated_di}},
      {"one_hit_ko", FlagSetting{&Fighter::one_hit_ko}},
      {"burst_enabled", FlagSetting{&Fighter::burst_enabled}},
      {"always_perfect_parry", FlagSetting{&Fighter::always_perfect_parry}},
      {"brace_enabled", FlagSetting{&Fighter::brace_enabled}},
      {"sadness_enabled", FlagSetting{&Fighter::sadness_enabled}},
      {"turbo_mode", FlagSetting{&Fighter::turbo_mode}},
      {"extremely_turbo_mode", FlagSetting{&Fighter::extremely_turbo_mode}},
      {"infinite_resources", FlagSetting{&Fighter::infinite_resources}},
      {"global_damage_modifier", DecimalSetting{&Fighter::global_damage_modifier, FACTOR_MIN, FACTOR_MAX}},
      {"global_hitstun_modifier", DecimalSetting{&Fighter::global_hitstun_modifier, FACTOR_MIN, FACTOR_MAX}},
      {"global_hitstop_modifier", DecimalSetting{&Fighter::global_hitstop_modifier, FACTOR_MIN, FACTOR_MAX}},
      {"parry_combo_scaling", DecimalSetting{&Fighter::parry_combo_scaling, FACTOR_MIN, FACTOR_MAX}},
      {"burst_parry_combo_scaling",
       DecimalSetting{&Fighter::burst_parry_combo_scaling, FACTOR_MIN, FACTOR_MAX}},
      {"min_di_scaling", DecimalSetting{&Fighter::min_di_scaling, FACTOR_MIN, FACTOR_MAX}},
      {"max_di_scaling", DecimalSetting{&Fighter::max_di_scaling, FACTOR_MIN, FACTOR_MAX}},
      // The steering scale divides by it, so 0 is refused.
      {"di_combo_limit", WholeSetting{&Fighter::di_combo_limit, 1, 10000}},
  }};
  return settings;
}

// The value converted and range-checked; the reason otherwise.
template <typename V>
engine::Expected<V> convert(const engine::ClassRegistry& registry, const engine::Variant& value) {
  // A type the registry has no codec for comes back as an ordinary refusal, like a bad value.
  const std::optional<engine::ValueCodec<V>> codec = registry.codec<V>();
  if (!codec) return engine::fail("the decimal kind is not registered");
  return codec->from(value);
}

template <typename V>
std::string range_text(V min, V max) {
  // The choice must be made at compile time, because std::to_string does not take a Fixed and that
  // branch would not compile for it.
  if constexpr (std::is_same_v<V, Fixed>) {
    return min.to_string() + " to " + max.to_string();
  } else {
    return std::to_string(min) + " to " + std::to_string(max);
  }
}

engine::Expected<void> apply_one(Fighter& fighter, const Setting& setting, const engine::Variant& value,
                                 const engine::ClassRegistry& registry) {
  // In all three kinds the assignment is the last step, so a refused value leaves the field as it
  // was.
  if (const auto* flag = std::get_if<FlagSetting>(&setting.rule)) {
    engine::Expected<bool> b = convert<bool>(registry, value);
    if (!b) return engine::fail(b.error());
    fighter.*(flag->field) = *b;
    return {};
  }
  if (const auto* decimal = std::get_if<DecimalSetting>(&setting.rule)) {
    engine::Expected<Fixed> f = convert<Fixed>(registry, value);
    if (!f) return engine::fail(f.error());
    if (*f < decimal->min || *f > decimal->max) {
      return engine::fail("expected " + range_text(decimal->min, decimal->max) + ", got " + f->to_string());
    }
    fighter.*(decimal->field) = *f;
    return {};
  }
  // Whole numbers are what remains after the two tests above. A fourth kind of rule needs its own
  // test before this line, or std::get throws.
  const auto& whole = std::get<WholeSetting>(setting.rule);
  engine::Expected<std::int64_t> n = convert<std::int64_t>(registry, value);
  if (!n) return engine::fail(n.error());
  // Clamping first means the range test below cannot fail for such a setting: a stage_width of
  // 60000 becomes 50000 and 20 becomes 100, while a ceiling_height of 60000 is refused.
  if (whole.clamp) *n = std::clamp(*n, whole.min, whole.max);
  if (*n < whole.min || *n > whole.max)
    return engine::fail("expected " + range_text(whole.min, whole.max) + ", got " + std::to_string(*n));
  fighter.*(whole.field) = *n;
  return {};
}

}  // namespace

MatchSettingsResult apply_match_settings(Fighter& fighter, const engine::Dictionary& match_data,
                                         const engine::ClassRegistry& registry) {
  std::vector<std::string> applied;
  std::vector<std::string> refused;
  for (const Setting& setting : whitelist()) {
    const engine::Variant* value = match_data.find(setting.key);
    // A null counts as absent, so it appears in neither list.
    if (!value || value->is_nil()) continue;
    if (engine::Expected<void> set = apply_one(fighter, setting, *value, registry); !set) {
      std::string line = std::string(setting.key) + ": " + set.error();
      engine::log_warning(LOG, fighter.obj_name + " keeps its " + line);
      refused.push_back(std::move(line));
    } else {
      applied.emplace_back(setting.key);
    }
  }
  // Built before refused is moved into the result below; after the move, front() would have
  // nothing to read.
  MatchSettingsResult result =
      refused.empty() ? MatchSettingsResult() : MatchSettingsResult(engine::fail(refused.front()));
  result.applied = std::move(applied);
  result.refused = std::move(refused);
  return result;
}

}  // namespace sim
