/*
 * Holds the fixed numbers behind combo scaling, damage, meters, penalties and blocking, together
 * with the player colours and achievement names. Everything is a static constexpr member, so the
 * struct carries no data per fighter and its values are fixed when the program is built. The
 * damage code reads many of them directly, while some rules go through fighter fields with similar
 * names that a match or character can change. Decimals are written as text and turned into Fixed
 * during compilation, so they never pass through a double.
 */
#pragma once
// The fighter's class constants. Decimal values are Fixed; the three reals only size presentation
// freezes and the health bar's curve, never simulated state. Fighter inherits these, so code reads
// them as Fighter::MAX_SUPERS.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"

namespace sim {

// Changing a value used by the simulation changes the outcome of a match, so both sides of a match
// or replay need the same numbers.
struct FighterConstants {
  // ---- Combo scaling and damage ----
  static constexpr std::int64_t MAX_STALES = 15;
  // The floor of get_combo_stale: from the 15th stale on, a hit keeps a fifth of its damage, so
  // 100 becomes 20.
  static constexpr Fixed MIN_STALE_MODIFIER = Fixed::from_text("0.2");
  // Tolerance used by get_scaled_di: a steering vector this close to full length is stretched to
  // exactly full length.
  static constexpr Fixed DI_SNAP_DISTANCE = Fixed::from_text("0.01");
  // Must not be 0, since take_damage divides by it. At 1 the attacker's meter gain starts from the
  // full scaled damage.
  static constexpr std::int64_t DAMAGE_SUPER_GAIN_DIVISOR = 1;
  // A whole-number division, made before the modifier is applied: 100 damage gives the fighter who
  // was hit a base of 33.
  static constexpr std::int64_t DAMAGE_TAKEN_SUPER_GAIN_DIVISOR = 3;
  static constexpr std::int64_t HITLAG_COLLISION_TICKS = 4;
  static constexpr std::int64_t PROJECTILE_PERFECT_PARRY_WINDOW = 3;
  // A divisor, despite its name: damage 23 gives 4 burst meter, and damage below 5 gives 0.
  static constexpr std::int64_t BURST_ON_DAMAGE_AMOUNT = 5;
  static constexpr std::int64_t AUTO_PARRY_TICKS = 20;
  static constexpr std::int64_t SADNESS_IMMUNITY_TICKS = 60;
  static constexpr double VISUAL_GUTS_RATIO = 1.5;
  static constexpr std::int64_t MAX_WALL_SLAMS = 3;
  static constexpr std::int64_t COUNTER_HIT_ADDITIONAL_HITLAG_FRAMES = 0;
  static constexpr std::int64_t MAX_GROUNDED_HITS = 7;
  static constexpr std::int64_t PARRY_CHIP_DIVISOR = 3;
  static constexpr std::int64_t PARRY_CHIP_PROJECILE_DIVISOR = 4;
  static constexpr Fixed PUSH_BLOCK_CHIP_MODIFIER = Fixed::from_text("0.33");
  static constexpr Fixed PARRY_KNOCKBACK_DIVISOR = Fixed::from_text("3");
  static constexpr Fixed PARRY_COMBO_SCALING = Fixed::from_text("0.85");
  static constexpr Fixed BURST_PARRY_COMBO_SCALING = Fixed::from_text("0.85");
  static constexpr Fixed PARRY_GROUNDED_KNOCKBACK_DIVISOR = Fixed::from_text("1.5");
  static constexpr Fixed PUSH_BLOCK_FORCE = Fixed::from_text("-10");
  static constexpr Fixed PUSH_BLOCK_DIST = Fixed::from_text("220");
  static constexpr std::int64_t PUSH_BLOCK_ADVANTAGE_PENALTY = 0;
  static constexpr Fixed AIR_BLOCK_PUSHBACK_MODIFIER = Fixed::from_text("0.35");
  static constexpr std::int64_t WAKEUP_THROW_IMMUNITY_TICKS = 3;
  static constexpr double GLOBAL_HITLAG_MODIIFER = 0.6;
  static constexpr double GLOBAL_BLOCKLAG_MODIFIER = 0.25;
  static constexpr std::int64_t MAX_GLOBAL_HITLAG = 10;
  static constexpr std::int64_t BASE_PLUS_FRAMES = 0;
  static constexpr std::int64_t VS_AERIAL_ADDITIONAL_PLUS_FRAMES = 2;
  static constexpr std::int64_t WRONG_HIT_HEIGHT_ADDITIONAL_PLUS_FRAMES = 2;
  static constexpr Fixed DISTANCE_EXTRA_SADNESS = Fixed::from_text("180");
  static constexpr Fixed MIN_DIST_SADNESS = Fixed::from_text("128");
  static constexpr Fixed SUCCESSFUL_BRACE_HITSTUN_MODIFIER = Fixed::from_text("0.35");
  // Multiplies the finished steering scale in get_di_scaling, so a braced attack can exceed
  // max_di_scaling.
  static constexpr Fixed SUCCESSFUL_BRACE_DI_MODIFIER = Fixed::from_text("1.5");
  static constexpr Fixed COUNTER_HIT_DAMAGE_MODIFIER = Fixed::from_text("1.1");
  // Each channel is a byte divided by 255.0; the decimal point matters, as whole-number division
  // would give 0 for every channel below 255.
  static constexpr engine::Color P1_COLOR{0xac / 255.0, 0xa2 / 255.0, 0xff / 255.0, 1.0};
  static constexpr engine::Color P2_COLOR{0xff / 255.0, 0x7a / 255.0, 0x81 / 255.0, 1.0};
  // Health fraction -> damage factor; the last row whose fraction the health is at or below wins.
  // With this single row guts never changes damage, but characters and mods may read the table.
  static constexpr std::array<std::pair<Fixed, Fixed>, 1> GUTS_REDUCTIONS{{{Fixed::one(), Fixed::one()}}};

  // ---- Resources ----
  static constexpr std::int64_t MAX_BURSTS = 1;
  static constexpr std::int64_t BURST_BUILD_SPEED = 4;
  static constexpr std::int64_t MAX_BURST_METER = 1500;
  static constexpr std::int64_t START_BURSTS = 1;
  static constexpr std::int64_t MAX_SUPER_METER = 125;
  static constexpr std::int64_t MAX_SUPERS = 9;
  static constexpr std::int64_t VEL_SUPER_GAIN_DIVISOR = 4;
  static constexpr Fixed AERIAL_VELOCITY_SUPER_GAIN_MODIFIER = Fixed::from_text("0.5");
  static constexpr std::int64_t NUDGE_DISTANCE = 20;
  static constexpr std::int64_t PARRY_METER = 50;
  static constexpr Fixed METER_GAIN_MODIFIER = Fixed::from_text("0.85");
  static constexpr std::int64_t CLASH_MOVE_BACK = 3;
  static constexpr std::int64_t SUPER_METER_GRACE_PERIOD = 3;
  static constexpr std::int64_t SUPER_METER_GRACE_DIVISOR = 2;

  // ---- Sadness ----
  static constexpr std::int64_t MIN_PENALTY = -20;
  // Also the top of the damage ramp in get_penalty_damage_modifier, which divides by this value
  // minus 20, so it has to stay above 20.
  static constexpr std::int64_t MAX_PENALTY = 75;
  static constexpr std::int64_t PENALTY_MIN_DISPLAY = 50;
  static constexpr std::int64_t PENALTY_TICKS = 120;

  // ---- Read by no base rule; part of what character authors see ----
  static constexpr Fixed WALL_SLAM_DAMAGE = Fixed::from_text("0.75");
  static constexpr std::int64_t PREDICTION_CORRECT_SUPER_GAIN = 30;
  static constexpr std::int64_t INCORRECT_PREDICTION_LAG = 7;
  static constexpr std::int64_t GUARD_BREAK_SCALING = 1;
  static constexpr Fixed MISSED_BRACE_DAMAGE_MULTIPLIER = Fixed::from_text("1.0");
  static constexpr std::int64_t MAX_GUTS = 10;
  // Rows run from high to low health, the order get_guts needs for its loop. Scanned that way,
  // health 0.45 passes the rows down to 0.50 and ends on the factor 0.70.
  static constexpr std::array<std::pair<Fixed, Fixed>, 8> GUTS_REDUCTIONS_OLD{{
      {Fixed::from_text("1"), Fixed::from_text("1")},
      {Fixed::from_text("0.70"), Fixed::from_text("0.90")},
      {Fixed::from_text("0.60"), Fixed::from_text("0.80")},
      {Fixed::from_text("0.50"), Fixed::from_text("0.70")},
      {Fixed::from_text("0.40"), Fixed::from_text("0.60")},
      {Fixed::from_text("0.30"), Fixed::from_text("0.55")},
      {Fixed::from_text("0.20"), Fixed::from_text("0.52")},
      {Fixed::from_text("0.10"), Fixed::from_text("0.50")},
  }};

  // ---- Store achievements the fighter earns (the store layer unlocks them) ----
  static constexpr std::string_view ACH_ULTIMATE_POWER = "ACH_ULTIMATE_POWER";
  // reset_combo unlocks this once combo_damage reaches 750 in the simulation's own units.
  static constexpr std::string_view ACH_5000_DAMAGE = "ACH_5000_DAMAGE";
  // Needs the touch_of_death flag, combo damage of at least MAX_HEALTH and unmodified match rules.
  static constexpr std::string_view ACH_TOUCH_OF_DEATH = "ACH_TOUCH_OF_DEATH";
  // Tied to the visible hit count reaching 20, not to the scaled combo count.
  static constexpr std::string_view ACH_RELENTLESS = "ACH_RELENTLESS";
  // Unlocked when the scaled combo count is exactly 2 and "Burst" is among the moves used.
  static constexpr std::string_view ACH_UNFAIR = "ACH_UNFAIR";
};

}  // namespace sim
