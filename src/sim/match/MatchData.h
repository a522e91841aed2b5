#pragma once
// The match data record: the dictionary that describes one match (characters, seed, stage, length,
// rules, styles and the replay flags), read once into typed fields before anything is built.
//
// The keys the match reads are checked here against their type and range, and so are the types of the
// keys its other readers take from the same record (the clock's keys, "user_data", "mod_data"); the
// fighters' settings pass through apply_match_settings. A missing required key, a wrong type or a value
// out of range refuses the whole record with one line naming the key, so a bad record from a peer or a
// file builds no match.
//
// Whole-number keys also take reals without a fraction (a record that went through JSON text carries
// them); the kept record holds them as whole numbers, so the fighters' settings and the replay copy see
// the same type. A real with a fraction is refused. Decimal keys take decimal texts or whole numbers.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Expected.h"
#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"
#include "sim/style/StyleRecord.h"

namespace sim {

struct MatchData {
  static constexpr std::int64_t STAGE_WIDTH_MIN = 100;
  static constexpr std::int64_t STAGE_WIDTH_MAX = 50000;

  // The record as given, with whole reals cast; fighter settings and the other readers' keys are taken
  // from it.
  engine::Dictionary record;

  // ---- Required ----
  // The registry names (or "res://" scene paths) of sides 1 and 2.
  std::array<std::string, 2> characters;
  std::int64_t seed = 0;
  // Already held to STAGE_WIDTH_MIN..STAGE_WIDTH_MAX.
  std::int64_t stage_width = 1100;

  // ---- Optional: absent keys leave the match's own value ----
  std::optional<std::int64_t> game_length;
  std::optional<std::int64_t> char_distance;
  std::optional<std::int64_t> char_height;
  std::optional<std::int64_t> ceiling_height;
  std::optional<bool> frame_by_frame;
  std::optional<bool> clashing_enabled;
  std::optional<bool> asymmetrical_clashing;
  std::optional<Fixed> global_gravity_modifier;
  std::optional<bool> gravity_enabled;
  std::optional<bool> has_ceiling;
  std::optional<bool> prediction_enabled;
  std::optional<bool> show_last_di_state;
  std::optional<bool> spectating;
  bool p2_dummy = false;
  // Only the presence of these two counts.
  bool replay = false;
  bool replay_challenge = false;
  bool asymmetrical_health_meter = false;
  // In bars of super meter.
  std::optional<Fixed> starting_meter;
  std::array<std::optional<Fixed>, 2> side_starting_meter;
  // Percent of full health.
  std::array<std::optional<std::int64_t>, 2> side_starting_health;
  // The turn clock's mode and length, checked for the main scene and the interface.
  std::optional<std::string> timer_mode;
  std::optional<std::int64_t> turn_time;
  // Style records of sides 1 and 2 (nil: none), as the style check gave them; the whole key is absent
  // when has_styles is false. A style the check refused is nil here, with its reason in style_refusals.
  bool has_styles = false;
  std::array<engine::Variant, 2> styles;
  std::array<std::optional<StyleRecord>, 2> style_records;
  std::array<std::string, 2> style_refusals;

  const std::string& character(std::int64_t side) const { return characters[side == 2 ? 1 : 0]; }
};

// Fails with "<key>: <reason>" when the record was refused.
using MatchDataResult = engine::Expected<MatchData>;

MatchDataResult parse_match_data(const engine::Dictionary& record);

}  // namespace sim
