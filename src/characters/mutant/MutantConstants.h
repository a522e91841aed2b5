#pragma once
// Every constant of the mutant, written as the decimal texts they are, so the numbers can be checked
// line by line.

#include <cstdint>

#include "sim/fixed/Fixed.h"

namespace characters::mutant {

using sim::Fixed;

struct MutantConstants {
  static constexpr std::int64_t JUKE_PIPS = 6;
  static constexpr std::int64_t JUKE_PIPS_PER_USE = 2;
  static constexpr std::int64_t JUKE_TICKS = 3;
  static constexpr std::int64_t SIDE_JUKE_TICKS = 4;
  static constexpr std::int64_t NEUTRAL_JUKE_TICKS = 6;
  static constexpr std::int64_t UP_JUKE_TICKS = 10;
  static constexpr Fixed UP_JUKE_DOWN_FORCE = Fixed::from_text("2");
  static constexpr Fixed UP_JUKE_GRAVITY = Fixed::from_text("-0.95");
  static constexpr Fixed GROUNDED_UP_JUKE_GRAVITY = Fixed::from_text("-0.55");
  static constexpr Fixed JUKE_SPEED = Fixed::from_text("12");
  static constexpr Fixed DOWN_JUKE_SPEED = Fixed::from_text("14");
  static constexpr Fixed JUKE_COMBO_MODIFIER = Fixed::from_text("1.25");
  static constexpr std::int64_t JUKE_STARTUP_TICKS_NO_INITIATIVE = 2;

  // The rules around those: an upward juke keeps three quarters of the x velocity and half the y;
  // the step is a quarter during fast swipes and grabs, 0.7 in neutral, 1.4 more out of a forward
  // dash and again toward the opponent, 1.8 more in the slop dash; a parried juke adds 5 hitlag
  // ticks; the juke effect shows 16 units above the mutant.
  static constexpr Fixed UP_JUKE_KEEP_VEL_X = Fixed::from_text("0.75");
  static constexpr Fixed UP_JUKE_KEEP_VEL_Y = Fixed::from_text("0.5");
  static constexpr Fixed SLOW_STATE_JUKE_MODIFIER = Fixed::from_text("0.25");
  static constexpr Fixed NEUTRAL_JUKE_MODIFIER = Fixed::from_text("0.7");
  static constexpr Fixed DASH_JUKE_MODIFIER = Fixed::from_text("1.4");
  static constexpr Fixed TOWARD_JUKE_MODIFIER = Fixed::from_text("1.4");
  static constexpr Fixed AIR_DASH_JUKE_MODIFIER = Fixed::from_text("1.8");
  static constexpr std::int64_t PARRIED_JUKE_HITLAG = 5;
  static constexpr std::int64_t JUKE_EFFECT_HEIGHT = -16;
  static constexpr const char* JUKE_EFFECT = "res://characters/mutant/JukeEffect";
};

}  // namespace characters::mutant
