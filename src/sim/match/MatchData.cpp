#include "sim/match/MatchData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <variant>

#include "sim/style/SelectedStyles.h"

namespace sim {

namespace {

// Longer than any playable match (about four hours), short enough that tick counts stay small.
constexpr std::int64_t GAME_LENGTH_MAX = 60 * 60 * 60 * 4;
constexpr std::int64_t DISTANCE_MAX = MatchData::STAGE_WIDTH_MAX;
// Starting meter beyond the stock of nine supers is meaningless.
constexpr std::int64_t STARTING_METER_MAX_BARS = 9;
constexpr std::int64_t GRAVITY_MODIFIER_MAX = 100;
// A day, in the clock's seconds or minutes alike: beyond it a turn clock means nothing.
constexpr std::int64_t CLOCK_MAX = 24 * 60 * 60;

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

std::string real_text(double r) {
  std::ostringstream text;
  text << r;
  return text.str();
}

// Reads the given record; whole reals it casts are written back into the kept copy.
class Reader {
 public:
  Reader(const engine::Dictionary& record, engine::Dictionary& kept) : record_(record), kept_(kept) {}

  std::optional<Refusal> refusal;

  const engine::Variant* present(const char* key) const {
    const engine::Variant* value = record_.find(key);
    return value && !value->is_nil() ? value : nullptr;
  }

  // Whole numbers, or reals without a fraction (a record that went through JSON text writes 1100 as
  // 1100.0). Such a real is also replaced by its whole number in the kept record, so every later reader
  // (the fighters' settings, the clock, the replay copy) sees one type. A fraction is refused rather
  // than truncated: 7.5 for a width or a seed is a broken record, not a rounding matter. Without a
  // range the value is taken as it is.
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
        refusal = Refusal{std::string(key) + ": " + real_text(r) + " is no usable whole number"};
        return std::nullopt;
      }
      if (r != std::trunc(r)) {
        refusal = Refusal{std::string(key) + ": expected a whole number, got " + real_text(r)};
        return std::nullopt;
      }
      n = static_cast<std::int64_t>(r);
      kept_.set(key, n);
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

  std::optional<std::string> one_of(const char* key, std::initializer_list<const char*> allowed) {
    const engine::Variant* value = present(key);
    if (!value || refusal) return std::nullopt;
    std::string names;
    for (const char* name : allowed) {
      if (value->is_string() && value->as_string() == name) return value->as_string();
      names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
    }
    refusal = value->is_string()
                  ? Refusal{std::string(key) + ": \"" + value->as_string() + "\" is none of " + names}
                  : wrong_type(key, "a text", *value);
    return std::nullopt;
  }

  // A dictionary is only checked for its type; its entries are its readers' business.
  const engine::Dictionary* dictionary(const char* key) {
    const engine::Variant* value = present(key);
    if (!value || refusal) return nullptr;
    if (!value->is_dictionary()) {
      refusal = wrong_type(key, "a dictionary", *value);
      return nullptr;
    }
    return &value->as_dictionary();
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
  engine::Dictionary& kept_;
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

// Each side's style passes the full style check; a refused style is dropped with its reason and the side
// wears the default look, while the match itself goes on. The kept record holds the checked styles, so a
// replay or a relayed copy carries no more than the check let through.
std::optional<Refusal> read_styles(const engine::Dictionary& record, MatchData& out) {
  const engine::Variant* value = record.find("selected_styles");
  if (!value || value->is_nil()) return std::nullopt;
  engine::Expected<CheckedStyles> checked = check_selected_styles(*value, "MatchData");
  if (!checked) return wrong_type("selected_styles", "a dictionary", *value);
  out.has_styles = true;
  for (std::size_t i = 0; i < 2; ++i) {
    out.styles[i] = checked->sides.get(static_cast<std::int64_t>(i + 1));
    out.style_records[i] = std::move(checked->records[i]);
    out.style_refusals[i] = std::move(checked->refusals[i]);
  }
  out.record.set("selected_styles", checked->sides);
  return std::nullopt;
}

// The names and name colours the interface shows; a record from a peer must not smuggle other types
// into them.
std::optional<Refusal> read_user_data(const engine::Dictionary& users) {
  for (const char* key : {"p1", "p2"}) {
    const engine::Variant* name = users.find(key);
    if (name && !name->is_nil() && !name->is_string()) {
      return Refusal{std::string("user_data: \"") + key + "\": expected a text, got " + type_name(*name)};
    }
  }
  for (const char* key : {"p1_color", "p2_color"}) {
    const engine::Variant* color = users.find(key);
    if (!color || color->is_nil()) continue;
    const bool hex = color->is_string() && color->as_string().size() == 6 &&
                     std::all_of(color->as_string().begin(), color->as_string().end(),
                                 [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    if (!hex) {
      return Refusal{std::string("user_data: \"") + key + "\": expected six hexadecimal digits, got " +
                     (color->is_string() ? "\"" + color->as_string() + "\"" : type_name(*color))};
    }
  }
  return std::nullopt;
}

}  // namespace

MatchDataResult parse_match_data(const engine::Dictionary& record) {
  MatchData out;
  // A copy of its own: the casts below must not change the caller's record.
  out.record = record.duplicate(false);
  if (std::optional<Refusal> refused = read_characters(record, out)) return engine::fail(refused->text);

  Reader read(record, out.record);
  if (!read.present("seed")) return engine::fail("seed: missing");
  const std::optional<std::int64_t> seed = read.whole("seed");
  if (!seed) return engine::fail(read.refusal->text);
  out.seed = *seed;
  if (!read.present("stage_width")) return engine::fail("stage_width: missing");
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
  // The fighters' whole-number setting; its range is the fighter's own check.
  read.whole("di_combo_limit");

  // The clock's keys, read by the main scene and the interface.
  out.timer_mode = read.one_of("timer_mode", {"default", "none", "chess", "increment"});
  out.turn_time = read.whole("turn_time", 0, CLOCK_MAX);
  for (const char* key :
       {"turn_min_length", "increment_starting_time", "increment_per_turn", "increment_max_time"}) {
    read.whole(key, 0, CLOCK_MAX);
  }
  const engine::Dictionary* users = read.dictionary("user_data");
  read.dictionary("mod_data");
  if (read.refusal) return engine::fail(read.refusal->text);
  if (users) {
    if (std::optional<Refusal> refused = read_user_data(*users)) return engine::fail(refused->text);
  }
  if (read.refusal) return engine::fail(read.refusal->text);
  out.replay = record.has("replay");
  out.replay_challenge = record.has("replay_challenge");
  if (std::optional<Refusal> refused = read_styles(record, out)) return engine::fail(refused->text);
  return out;
}

}  // namespace sim
