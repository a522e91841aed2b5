#include "sim/match/MatchData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <variant>

namespace sim {

namespace {

// Longer than any playable match (about four hours), short enough that tick counts stay small.
constexpr std::int64_t GAME_LENGTH_MAX = 60 * 60 * 60 * 4;
constexpr std::int64_t DISTANCE_MAX = MatchData::STAGE_WIDTH_MAX;
// Starting meter beyond the stock of nine supers is meaningless.
constexpr std::int64_t STARTING_METER_MAX_BARS = 9;
constexpr std::int64_t GRAVITY_MODIFIER_MAX = 100;

struct Refusal {
  std::string text;
};

std::string type_name(const engine::Variant& value) {
  if (value.is_nil()) return "nothing";
  if (value.is_bool()) return "a flag";
  if (value.is_int()) return "a whole number";
  if (value.is_real()) return "a real number";
  if (value.is_string()) return "a text";
  if (value.is_dictionary()) return "a dictionary";
  if (value.is_array()) return "a list";
  return "another kind of value";
}

Refusal wrong_type(const char* key, const char* expected, const engine::Variant& value) {
  return {std::string(key) + ": expected " + expected + ", got " + type_name(value)};
}

Refusal out_of_range(const char* key, const std::string& value, std::int64_t low, std::int64_t high) {
  return {std::string(key) + ": " + value + " is outside " + std::to_string(low) + ".." +
          std::to_string(high)};
}

class Reader {
 public:
  explicit Reader(const engine::Dictionary& record) : record_(record) {}

  std::optional<Refusal> refusal;

  const engine::Variant* present(const char* key) const {
    const engine::Variant* value = record_.find(key);
    return value && !value->is_nil() ? value : nullptr;
  }

  // Whole numbers, or reals cast toward zero. Without a range the value is taken as it is.
  std::optional<std::int64_t> whole(const char* key,
                                    std::int64_t low = std::numeric_limits<std::int64_t>::min(),
                                    std::int64_t high = std::numeric_limits<std::int64_t>::max()) {
    const engine::Variant* value = present(key);
    if (!value || refusal) return std::nullopt;
    std::int64_t n = 0;
    if (value->is_int()) {
      n = value->as_int();
    } else if (value->is_real()) {
      const double r = value->as_real();
      // Beyond +-2^62 a real carries no whole number we could use.
      if (!std::isfinite(r) || std::fabs(r) > 4.0e18) {
        std::ostringstream text;
        text << r;
        refusal = Refusal{std::string(key) + ": " + text.str() + " is no usable whole number"};
        return std::nullopt;
      }
      n = static_cast<std::int64_t>(r);
    } else {
      refusal = wrong_type(key, "a whole number", *value);
      return std::nullopt;
    }
    if (n < low || n > high) {
      refusal = out_of_range(key, std::to_string(n), low, high);
      return std::nullopt;
    }
    return n;
  }

  std::optional<bool> flag(const char* key) {
    const engine::Variant* value = present(key);
    if (!value || refusal) return std::nullopt;
    if (!value->is_bool()) {
      refusal = wrong_type(key, "a flag", *value);
      return std::nullopt;
    }
    return value->as_bool();
  }

  std::optional<Fixed> decimal(const char* key, std::int64_t low, std::int64_t high) {
    const engine::Variant* value = present(key);
    if (!value || refusal) return std::nullopt;
    std::optional<Fixed> parsed;
    if (value->is_string()) {
      parsed = Fixed::parse(value->as_string());
      if (!parsed) {
        refusal = Refusal{std::string(key) + ": \"" + value->as_string() + "\" is no decimal number"};
        return std::nullopt;
      }
    } else if (value->is_int()) {
      parsed = Fixed::from_int(value->as_int());
    } else {
      refusal = wrong_type(key, "a decimal text", *value);
      return std::nullopt;
    }
    if (*parsed < Fixed::from_int(low) || *parsed > Fixed::from_int(high)) {
      refusal = out_of_range(key, parsed->to_string(), low, high);
      return std::nullopt;
    }
    return parsed;
  }

  // Side keys are 1 and 2; a record that came through JSON text may still carry "1" and "2".
  static const engine::Variant* side_entry(const engine::Dictionary& sides, std::int64_t side) {
    if (const engine::Variant* entry = sides.find(side)) return entry;
    return sides.find(std::to_string(side));
  }

 private:
  const engine::Dictionary& record_;
};

std::optional<Refusal> read_characters(const engine::Dictionary& record, MatchData& out) {
  const engine::Variant* value = record.find("selected_characters");
  if (!value || value->is_nil()) return Refusal{"selected_characters: missing"};
  if (!value->is_dictionary()) return wrong_type("selected_characters", "a dictionary", *value);
  for (std::int64_t side = 1; side <= 2; ++side) {
    const std::string where = "selected_characters: side " + std::to_string(side);
    const engine::Variant* entry = Reader::side_entry(value->as_dictionary(), side);
    if (!entry) return Refusal{where + ": missing"};
    if (!entry->is_dictionary()) return Refusal{where + ": expected a dictionary, got " + type_name(*entry)};
    const engine::Variant* name = entry->as_dictionary().find("name");
    if (!name || !name->is_string()) {
      return Refusal{where + ": \"name\" must be a text, got " +
                     (name ? type_name(*name) : std::string("nothing"))};
    }
    out.characters[side - 1] = name->as_string();
  }
  return std::nullopt;
}

std::optional<Refusal> read_styles(const engine::Dictionary& record, MatchData& out) {
  const engine::Variant* value = record.find("selected_styles");
  if (!value || value->is_nil()) return std::nullopt;
  if (!value->is_dictionary()) return wrong_type("selected_styles", "a dictionary", *value);
  out.has_styles = true;
  for (std::int64_t side = 1; side <= 2; ++side) {
    const engine::Variant* style = Reader::side_entry(value->as_dictionary(), side);
    if (!style || style->is_nil()) continue;
    if (!style->is_dictionary()) {
      return Refusal{"selected_styles: side " + std::to_string(side) + ": expected a style record, got " +
                     type_name(*style)};
    }
    out.styles[side - 1] = *style;
  }
  return std::nullopt;
}

}  // namespace

MatchDataResult parse_match_data(const engine::Dictionary& record) {
  MatchData out;
  out.record = record;
  if (std::optional<Refusal> refused = read_characters(record, out)) return {std::nullopt, refused->text};

  Reader read(record);
  if (!read.present("seed")) return {std::nullopt, "seed: missing"};
  const std::optional<std::int64_t> seed = read.whole("seed");
  if (!seed) return {std::nullopt, read.refusal->text};
  out.seed = *seed;
  if (!read.present("stage_width")) return {std::nullopt, "stage_width: missing"};
  // The width is held to the stage's range rather than refused: every builder writes its own.
  if (std::optional<std::int64_t> width = read.whole("stage_width")) {
    out.stage_width = std::clamp(*width, MatchData::STAGE_WIDTH_MIN, MatchData::STAGE_WIDTH_MAX);
  }

  out.game_length = read.whole("game_length", 1, GAME_LENGTH_MAX);
  out.char_distance = read.whole("char_distance", 0, DISTANCE_MAX);
  out.char_height = read.whole("char_height", 0, DISTANCE_MAX);
  out.ceiling_height = read.whole("ceiling_height", 0, DISTANCE_MAX);
  out.frame_by_frame = read.flag("frame_by_frame");
  out.clashing_enabled = read.flag("clashing_enabled");
  out.asymmetrical_clashing = read.flag("asymmetrical_clashing");
  out.global_gravity_modifier = read.decimal("global_gravity_modifier", 0, GRAVITY_MODIFIER_MAX);
  out.gravity_enabled = read.flag("gravity_enabled");
  out.has_ceiling = read.flag("has_ceiling");
  out.prediction_enabled = read.flag("prediction_enabled");
  out.show_last_di_state = read.flag("show_last_di_state");
  out.spectating = read.flag("spectating");
  out.p2_dummy = read.flag("p2_dummy").value_or(false);
  out.asymmetrical_health_meter = read.flag("asymmetrical_health_meter").value_or(false);
  out.starting_meter = read.decimal("starting_meter", 0, STARTING_METER_MAX_BARS);
  out.side_starting_meter[0] = read.decimal("p1_starting_meter", 0, STARTING_METER_MAX_BARS);
  out.side_starting_meter[1] = read.decimal("p2_starting_meter", 0, STARTING_METER_MAX_BARS);
  // A side that starts knocked out would end the match before its first turn.
  out.side_starting_health[0] = read.whole("p1_starting_health", 1, 100);
  out.side_starting_health[1] = read.whole("p2_starting_health", 1, 100);
  if (read.refusal) return {std::nullopt, read.refusal->text};
  out.replay = record.has("replay");
  out.replay_challenge = record.has("replay_challenge");
  if (std::optional<Refusal> refused = read_styles(record, out)) return {std::nullopt, refused->text};
  return {std::move(out), {}};
}

}  // namespace sim
