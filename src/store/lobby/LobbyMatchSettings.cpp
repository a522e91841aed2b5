/*
 * Filters a dictionary of match settings against a fixed table of keys, kinds and ranges.
 * check_lobby_match_settings finds each key's rule, brings the value to its kind, then checks
 * numbers against the range; an entry that fails a step is noted as refused and the rest go on.
 * The tables are built once and shared, and callers get constant references to them.
 */
#include "store/lobby/LobbyMatchSettings.h"

#include <cmath>
#include <cstdlib>

#include "engine/Log.h"

namespace store {

namespace {
using K = LobbySettingKind;

// Accepts an optional minus, digits and at most one point, with at least one digit: "-0.5", ".5"
// and "5." pass; "-", "1.2.3", "+1" and "1e3" do not. This keeps out the exponents, "nan" and
// "inf" that strtod would read in the range check.
bool is_decimal_text(const std::string& text) {
  if (text.empty() || text.size() > MAX_DECIMAL_SETTING_BYTES) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}
}  // namespace

// Toggle and menu rows leave the range at 0, since only whole and decimal settings are compared
// with it. A new row is enough to let a key through the check.
const std::vector<LobbySettingRule>& lobby_match_setting_rules() {
  static const std::vector<LobbySettingRule> rules = {
      {"stage_width", K::Whole, 100, 50000},
      {"p2_dummy", K::Toggle},
      {"di_enabled", K::Toggle},
      {"prorated_di", K::Toggle},
      {"turbo_mode", K::Toggle},
      {"infinite_resources", K::Toggle},
      {"one_hit_ko", K::Toggle},
      {"game_length", K::Whole, 100, 99999},
      {"turn_time", K::Whole, 1, 600},
      {"burst_enabled", K::Toggle},
      {"frame_by_frame", K::Toggle},
      {"always_perfect_parry", K::Toggle},
      {"char_distance", K::Whole, 0, 5000},
      {"char_height", K::Whole, 0, 5000},
      {"gravity_enabled", K::Toggle},
      {"timer_mode", K::Menu},
      {"increment_starting_time", K::Whole, 0, 3600},
      {"increment_per_turn", K::Whole, 0, 600},
      {"increment_max_time", K::Whole, 0, 600},
      {"extremely_turbo_mode", K::Toggle},
      {"clashing_enabled", K::Toggle},
      {"asymmetrical_clashing", K::Toggle},
      {"global_damage_modifier", K::Decimal, 0, 5},
      {"parry_combo_scaling", K::Decimal, 0, 1},
      {"burst_parry_combo_scaling", K::Decimal, 0, 1},
      {"prediction_enabled", K::Toggle},
      {"has_ceiling", K::Toggle},
      {"global_hitstun_modifier", K::Decimal, 0, 5},
      {"global_hitstop_modifier", K::Decimal, 0, 5},
      {"global_gravity_modifier", K::Decimal, 0, 5},
      {"ceiling_height", K::Whole, 0, 5000},
      {"sadness_enabled", K::Toggle},
      {"turn_min_length", K::Whole, 0, 600},
      {"starting_meter", K::Decimal, 0, 9},
      {"min_di_scaling", K::Decimal, 0, 10},
      {"max_di_scaling", K::Decimal, 0, 10},
      {"di_combo_limit", K::Whole, 1, 100},
      {"brace_enabled", K::Toggle},
      {"show_last_di_state", K::Toggle},
      {"asymmetrical_health_meter", K::Toggle},
      {"p1_starting_health", K::Whole, 1, 100},
      {"p2_starting_health", K::Whole, 1, 100},
      {"p1_starting_meter", K::Decimal, 0, 9},
      {"p2_starting_meter", K::Decimal, 0, 9},
      {"charloader_enabled", K::Toggle},
  };
  return rules;
}

const std::vector<std::string>& lobby_timer_modes() {
  static const std::vector<std::string> modes = {"default", "none", "chess", "increment"};
  return modes;
}

CheckedLobbySettings check_lobby_match_settings(const engine::Dictionary& settings) {
  CheckedLobbySettings out;
  for (const auto& [key, value] : settings.entries()) {
    const LobbySettingRule* rule = nullptr;
    if (key.is_string())
      for (const LobbySettingRule& r : lobby_match_setting_rules())
        if (key.as_string() == r.key) rule = &r;
    // A key that is not text has no rule either; "?" stands for it in the refusal line.
    const std::string name = key.is_string() ? key.as_string() : std::string("?");
    if (!rule) {
      out.refused.push_back(name + ": not a match setting");
      continue;
    }
    // Stays nil unless the value fits its kind, so nil is the sign of refusal after the switch.
    engine::Variant kept;
    switch (rule->kind) {
      case K::Toggle:
        if (value.is_bool()) kept = value;
        break;
      case K::Whole:
        // A whole number may arrive as a real: 300.0 is kept as the integer 300, while 300.5 is
        // refused. The 1e15 bound keeps the cast within the integer's range, and the finite test
        // drops NaN and infinities.
        if (value.is_int()) {
          kept = value;
        } else if (value.is_real() && std::isfinite(value.as_real()) &&
                   value.as_real() == std::trunc(value.as_real()) && std::fabs(value.as_real()) < 1e15) {
          kept = static_cast<std::int64_t>(value.as_real());
        }
        break;
      case K::Decimal:
        // Decimals are taken as integers or as text; a real such as 0.85 is refused. The text is
        // kept as it came, not converted.
        if (value.is_int() || (value.is_string() && is_decimal_text(value.as_string()))) kept = value;
        break;
      case K::Menu:
        if (value.is_string())
          for (const std::string& mode : lobby_timer_modes())
            if (value.as_string() == mode) kept = value;
        break;
    }
    if (kept.is_nil()) {
      out.refused.push_back(name + ": not a value of its kind");
      continue;
    }
    if (rule->kind == K::Whole || rule->kind == K::Decimal) {
      // Whole values are integers by now, so only decimal text reaches strtod.
      const double number = kept.is_int() ? static_cast<double>(kept.as_int()) : std::strtod(kept.as_string().c_str(), nullptr);
      // Both ends are included: a "stage_width" of 100 is kept, 99 is dropped.
      if (!(number >= rule->min && number <= rule->max)) {
        out.refused.push_back(name + ": out of its range");
        continue;
      }
    }
    out.settings.set(key, kept);
  }
  for (const std::string& line : out.refused)
    engine::log_warning("SteamLobby", "dropped the setting " + line);
  return out;
}

}  // namespace store
