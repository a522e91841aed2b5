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

struct ShockwaveConstants {
  static constexpr std::int64_t LENGTH = 18;
  static constexpr std::int64_t IASA_ON_HIT = 20;
  static constexpr std::int64_t IASA_AT = 17;
  static constexpr std::int64_t PARRIED_LENGTH = 24;
  static constexpr std::int64_t PARRIED_IASA_ON_HIT = 24;
  static constexpr std::int64_t PARRIED_IASA_AT = 23;
};

struct ThornBarrageConstants {
  static constexpr Fixed ARC = Fixed::from_text("34");
  static constexpr Fixed AIM = Fixed::from_text("45");
  static constexpr std::int64_t NUM_PROJECTILES = 6;
  static constexpr std::int64_t PROJECTILES_PER_FRAME = 1;
  static constexpr std::int64_t JUMP_FORCE = -3;
  // The thorns leave 8 units behind and 16 up (32 in the air).
  static constexpr std::int64_t SPAWN_X = -8;
  static constexpr std::int64_t SPAWN_Y = -16;
  static constexpr std::int64_t AIR_SPAWN_Y = -32;
};

struct CausticThornConstants {
  static constexpr Fixed MOVE_SPEED = Fixed::from_text("20");
  static constexpr Fixed SWEEP_BACK = Fixed::from_text("10");
};

}  // namespace characters::mutant
