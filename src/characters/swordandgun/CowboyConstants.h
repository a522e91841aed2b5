/*
 * Gathers the tuning values into structs of static constants that classes take in by inheritance,
 * as Cowboy does with CowboyConstants and CowboyAirDash with MovementConstants. Fractional
 * simulation values are Fixed, built from text so that no floating-point literal enters the
 * simulation; counts and ticks are integers, and the rope's doubles serve drawing. Some names
 * recur in several structs with different values, so a class inheriting two of these must qualify
 * them.
 */
#pragma once
// Every constant table of the cowboy and his objects and moves, written as the decimal texts they
// are, so the numbers can be held against the design line by line.

#include <cstdint>

#include "sim/fixed/Fixed.h"

namespace characters::swordandgun {

using sim::Fixed;

// Has static members only, so copying this base in Cowboy's copy constructor carries no data.
struct CowboyConstants {
  static constexpr Fixed BARREL_LOCATION_X = Fixed::from_text("26");
  // Negative y points up throughout, so the unrotated muzzle already lies above the pivot before
  // BARREL_RAISE lifts it further.
  static constexpr Fixed BARREL_LOCATION_Y = Fixed::from_text("-5");
  static constexpr Fixed GUN_PICKUP_DISTANCE = Fixed::from_text("26");
  // Applies once the gun's shot flag is set: at a distance of 30 such a gun is caught, while an
  // unshot one is still out of reach.
  static constexpr Fixed GUN_PICKUP_DISTANCE_BOOMERANG = Fixed::from_text("32");
  // Exceeding this, not reaching it, sets the image off: 410 is kept, 411 detonates.
  static constexpr Fixed AFTER_IMAGE_MAX_DIST = Fixed::from_text("410");
  // Three above DEFAULT_MAX_AIR_SPEED; in force from start_1k_cuts_buff until end_1k_cuts_buff.
  static constexpr Fixed MAX_AIR_SPEED_1KCUTS = Fixed::from_text("12");
  // Taken on even ticks and the next constant on odd ones. With both at 3 the drain is a flat 3 a
  // tick, or 60 over 20 ticks; unequal values would allow a rate between whole numbers.
  static constexpr std::int64_t CUTS_METER_DRAIN_1 = 3;
  static constexpr std::int64_t CUTS_METER_DRAIN_2 = 3;
  // Serves both as the bars needed to drift and as the number spent, so changing it moves the two
  // together.
  static constexpr std::int64_t DRIFT_SUPERS = 1;
  // Must stay above zero: tick acts only on a positive timer, so a grounded drift with 0 would
  // never leave the floor.
  static constexpr std::int64_t DRIFT_JUMP_TIMER = 4;
  static constexpr Fixed GROUNDED_DRIFT_JUMP_SPEED = Fixed::from_text("-3");
  // Spawned by hindsight. The detonate and shift upkeep acts only if the spawned object is a
  // ForesightAfterImage.
  static constexpr const char* FORESIGHT = "res://characters/swordandgun/projectiles/AfterImage";
  static constexpr const char* CUTS_EFFECT = "res://characters/swordandgun/projectiles/1000CutsEffect";

  // The rules around those: the barrel sits 24 px above the rotated offset; the drift trail and the
  // rope's colour; a shift in neutral costs 15 penalty; the cuts effect shows 16 px up.
  static constexpr Fixed BARREL_RAISE = Fixed::from_text("24");
  static constexpr const char* DRIFT_PARTICLE = "res://characters/swordandgun/freshmilkparticle";
  // Charged only when his own combo count is zero, so shifting during a combo is free of it.
  static constexpr std::int64_t SHIFT_PENALTY = 15;
  static constexpr std::int64_t CUTS_EFFECT_HEIGHT = -16;
  // Given once by init; use_bullet counts down from here and stops at zero.
  static constexpr std::int64_t BULLETS = 6;
  // end_1k_cuts_buff restores the fighter's default_max_air_speed field and does not read this
  // constant directly.
  static constexpr Fixed DEFAULT_MAX_AIR_SPEED = Fixed::from_text("9");
  // Multiplies with TEMPORAL_GAIN when both apply, for 0.375 in all, with a rounding after each
  // step: 10 becomes 5, then 3.75, then 4.
  static constexpr Fixed INSTALL_COMBO_GAIN = Fixed::from_text("0.5");
  static constexpr Fixed TEMPORAL_GAIN = Fixed::from_text("0.75");
  // Used as a modulus, so it must not be zero; one drawn remainder in 65536 picks the alternate
  // portrait.
  static constexpr std::int64_t EPIC_PORTRAIT_CHANCE = 65536;
  static constexpr const char* ROPE_COLOR = "704137";
  static constexpr double ROPE_WIDTH = 2.0;
  // Also the shortest length that draws anything, since rope returns a single point at or below
  // it.
  static constexpr double ROPE_SHORTEN = 8.0;
  static constexpr double ROPE_RAISE = 16.0;
};

// The straight bullet and the frozen round.
struct BulletConstants {
  static constexpr Fixed DAMAGE_FALLOFF_PER_PIXEL = Fixed::from_text("0.85");
  static constexpr Fixed MIN_DISTANCE_START_SCALING = Fixed::from_text("256");
  static constexpr Fixed HITSTUN_FALLOFF_PER_PIXEL = Fixed::from_text("1");
  static constexpr Fixed MIN_HITSTUN_DIVISOR = Fixed::from_text("3");
  static constexpr Fixed MIN_DAMAGE_DIVISOR = Fixed::from_text("2.5");
  static constexpr std::int64_t SHOOT_TIMER = 10;
};

// The quick shot.
struct NewShootConstants {
  static constexpr const char* MUZZLE_FLASH_SCENE = "res://characters/swordandgun/projectiles/MuzzleFlash2";
  // GunConstants and ShootConstants use this same name for other scenes, so check which struct a
  // class inherits before changing a path.
  static constexpr const char* BULLET_SCENE = "res://characters/swordandgun/projectiles/NewBullet";
  static constexpr std::int64_t SCREENSHAKE_AMOUNT = 12;
  static constexpr std::int64_t REPEAT_STARTUP_LAG = 3;
  static constexpr Fixed POINT_BLANK_HITBOX_DISTANCE_MODIFIER = Fixed::from_text("1.5");
};

// The ricochet bullet and its state.
struct NewBulletConstants {
  static constexpr Fixed SPEED = Fixed::from_text("50");
  static constexpr Fixed AIR_DRAG_MOD = Fixed::from_text("0.95");
  static constexpr Fixed RICOCHET_SPEED_MOD = Fixed::from_text("0.75");
  static constexpr Fixed MIN_SPEED = Fixed::from_text("4.0");
  static constexpr std::int64_t BOUNCES = 6;
  static constexpr Fixed FORESIGHT_DIST = Fixed::from_text("20");
  static constexpr Fixed KNOCKBACK = Fixed::from_text("12");
  static constexpr std::int64_t RESET_HITBOX_TICKS = 2;
  static constexpr std::int64_t NUM_RICOCHET_SOUNDS = 3;
  static constexpr std::int64_t BOUNCE_HITLAG = 3;
  static constexpr Fixed TERRAIN_DI_AMOUNT = Fixed::from_text("0.35");
  static constexpr Fixed DAMAGE_MODIFIER_PER_HIT = Fixed::from_text("0.8");
  static constexpr Fixed MIN_TERRAIN_RICOCHET_AMOUNT = Fixed::from_text("0.1");
  static constexpr Fixed BOUNCE_DAMAGE_SCALE = Fixed::from_text("0.85");
  static constexpr Fixed BOUNCE_HITSTUN_SCALE = Fixed::from_text("0.85");
  static constexpr std::int64_t BOUNCED_OFF_FORESIGHT_TIMER = 5;
  static constexpr Fixed STRIKE_STEERING = Fixed::from_text("0.8");
  static constexpr Fixed CHIP_DAMAGE_MODIFIER = Fixed::from_text("0.50");
  static constexpr std::int64_t PUSH_BLOCK_HITLAG = 10;
  static constexpr std::int64_t MIN_HITSTUN_AFTER_HIT = 5;
};

// The thrown gun and its spin.
struct GunConstants {
  static constexpr const char* BULLET_SCENE = "res://characters/swordandgun/projectiles/gun_throw_bullet";
  // The same scene as in ShootConstants, while NewShootConstants names a different one.
  static constexpr const char* MUZZLE_FLASH_SCENE = "res://characters/swordandgun/projectiles/MuzzleFlash";
  static constexpr std::int64_t SHOOT_FRAMES_AFTER_HITTING = 18;
  static constexpr std::int64_t PICKUP_TICKS_AFTER_SHOOT = 1;
  static constexpr Fixed BOOMERANG_SPEED = Fixed::from_text("0.75");
  static constexpr Fixed DIRECT_MOVE_DIST = Fixed::from_text("64");
  static constexpr Fixed DIRECT_MOVE_PER_FRAME = Fixed::from_text("3.0");
  static constexpr Fixed RECOIL = Fixed::from_text("5");
  static constexpr Fixed POP_UP_FORCE = Fixed::from_text("-8");
};

// The after-image.
struct ForesightConstants {
  static constexpr const char* PROJECTILE = "res://characters/swordandgun/projectiles/AfterImageExplosion";
  static constexpr std::int64_t LIFETIME = 100;
  static constexpr std::int64_t RIFT_FRAMES = 5;
  static constexpr std::int64_t EXPLOSION_HEIGHT = -18;
  // Separate from AFTER_IMAGE_MAX_DIST, the 410 limit that Cowboy applies; changing one does not
  // move the other.
  static constexpr Fixed MAX_DIST = Fixed::from_text("200");
  static constexpr Fixed X_MULTIPLIER = Fixed::from_text("1.5");
  static constexpr Fixed Y_MULTIPLIER = Fixed::from_text("1.25");
};

// The shot super.
struct ShootConstants {
  static constexpr std::int64_t SCREENSHAKE_AMOUNT = 12;
  static constexpr Fixed KICKBACK_FORCE = Fixed::from_text("-1.0");
  static constexpr Fixed AUTO_AIM_DIST = Fixed::from_text("0.2");
  static constexpr bool USE_PATH_TEMPORAL = false;
  static constexpr const char* BULLET_SCENE = "res://characters/swordandgun/projectiles/bullet";
  static constexpr const char* MUZZLE_FLASH_SCENE = "res://characters/swordandgun/projectiles/MuzzleFlash";
  static constexpr const char* TEMPORAL_ROUND_SCENE =
      "res://characters/swordandgun/projectiles/TemporalRound";
  static constexpr const char* FAST_TEMPORAL_ROUND_SCENE =
      "res://characters/swordandgun/projectiles/TemporalRoundFast";
  static constexpr const char* TEMPORAL_PATH_SCENE = "res://characters/swordandgun/projectiles/TemporalPath";
  static constexpr std::int64_t IASA = 9;
  static constexpr std::int64_t CLASH_EFFECT_HEIGHT = -16;
};

// The teleport family.
struct TeleportConstants {
  static constexpr Fixed MOVE_DIST = Fixed::from_text("200");
  static constexpr std::int64_t BACKWARDS_STALL_FRAMES = 5;
  static constexpr std::int64_t BACKWARDS_STALL_FRAMES_NEUTRAL_EXTRA = 5;
  static constexpr std::int64_t UPWARDS_STALL_FRAMES_NEUTRAL_EXTRA = 5;
  static constexpr Fixed EXTRA_FRAME_PER = Fixed::from_text("1000");
  static constexpr std::int64_t EXTRA_FRAME_IN_COMBOS = 4;
  static constexpr Fixed EXTRA_FRAME_PER_BACKWARDS = Fixed::from_text("0.2");
  static constexpr Fixed MOMENTUM_FORCE = Fixed::from_text("16.0");
  static constexpr std::int64_t CROSS_THROUGH_RECOVERY = 2;
  static constexpr std::int64_t FORWARD_SUPER = 55;
  static constexpr std::int64_t MAX_CROSS_THROUGH_DIST = 32;
  static constexpr Fixed IN_PLACE_LENGTH = Fixed::from_text("0.1");
  static constexpr Fixed BACKWARD_MIN_DIST = Fixed::from_text("0.51");
  static constexpr Fixed UPWARD_AIM = Fixed::from_text("-0.2");
  static constexpr Fixed UP_FORCE_NEUTRAL = Fixed::from_text("0.4");
  // Two thirds cut to six decimals, since no finite decimal text holds it exactly.
  static constexpr Fixed UP_FORCE_COMBO = Fixed::from_text("0.666667");
  static constexpr Fixed CROSS_THROUGH_VEL = Fixed::from_text("0.25");
};

// The teleporting thrust.
struct ImpaleConstants {
  static constexpr Fixed EXTRA_FRAME_PER_PIXEL = Fixed::from_text("0.05");
  static constexpr Fixed MIN_LAG_DIST = Fixed::from_text("200");
  static constexpr std::int64_t DIST = 32;
  // Spelled in lower case, yet a compile-time constant like its neighbours.
  static constexpr std::int64_t max_lag_frames = 8;
};

// The lasso moves.
struct LassoConstants {
  // GunMoveConstants has its own THROW_SPEED of 13, so the two throws are tuned apart.
  static constexpr Fixed THROW_SPEED = Fixed::from_text("14");
  static constexpr Fixed PULL_FORCE = Fixed::from_text("-10");
  static constexpr Fixed MOVE_AMOUNT = Fixed::from_text("-5");
  static constexpr Fixed GRAB_DISTANCE = Fixed::from_text("16");
  static constexpr Fixed PULL_SPEED = Fixed::from_text("-15");
};

// The gun moves.
struct GunMoveConstants {
  static constexpr Fixed REEL_PULL_SPEED = Fixed::from_text("15");
  static constexpr Fixed THROW_SPEED = Fixed::from_text("13");
};

// The air dash, the hop dash and the lightning slice.
struct MovementConstants {
  // Also the tick from which a neutral air dash lands with the base lag of 4; touching down at
  // tick 0 would cost 9.
  static constexpr std::int64_t MAX_EXTRA_LAG_FRAMES = 5;
  static constexpr std::int64_t MIN_IASA = 7;
  // A neutral forward dash uses this, two ticks later than the 7 allowed in a combo.
  static constexpr std::int64_t MIN_NEUTRAL_IASA = 9;
  static constexpr std::int64_t SUPER_IASA = 14;
  // Replaces the neutral value for backward and downward dashes; in a combo it is not used.
  static constexpr std::int64_t IASA_BACK = 11;
  // Added to whatever hitlag the fighter already has, not set in its place.
  static constexpr std::int64_t BACK_STARTUP_LAG = 4;
  // The vector is normalised before scaling, so only the ratio to FORWARD_FORCE_Y matters. With
  // 1.4 and 0.5 at speed 9 the push is about 8.48 forward and 3.03 down.
  static constexpr Fixed FORWARD_FORCE_X = Fixed::from_text("1.4");
  static constexpr Fixed FORWARD_FORCE_Y = Fixed::from_text("0.5");
  static constexpr Fixed FORWARD_FORCE_SPEED = Fixed::from_text("9.0");
  // Zero here makes the dash purely vertical, so the whole speed of 15 goes downward.
  static constexpr Fixed DOWNWARD_FORCE_X = Fixed::from_text("0.0");
  static constexpr Fixed DOWNWARD_FORCE_Y = Fixed::from_text("1.0");
  static constexpr Fixed DOWNWARD_FORCE_SPEED = Fixed::from_text("15.0");
  static constexpr Fixed TRACKING_DISTANCE = Fixed::from_text("86.0");
  static constexpr std::int64_t DEFAULT_HITBOX_X = 128;
  static constexpr std::int64_t DEFAULT_HITBOX_Y = -16;
  static constexpr std::int64_t WEEB_MOVE_DISTANCE = 120;
  static constexpr std::int64_t WEEB_HITBOX_START_FRAME = 15;
};

// The sword strings and slashes.
struct SwordConstants {
  static constexpr Fixed TRACKING_SPEED = Fixed::from_text("2.0");
  static constexpr Fixed TRACKING_MIN_DIST = Fixed::from_text("32");
  static constexpr Fixed H_AIR_SLASH_LIFT_SPEED = Fixed::from_text("9.0");
  static constexpr Fixed H_AIR_SLASH_SPEED = Fixed::from_text("8.0");
  static constexpr Fixed CLEAVE_PLUNGE_FORCE = Fixed::from_text("5");
  static constexpr std::int64_t CLEAVE_PLUNGE_MOVE = 10;
  static constexpr std::int64_t CLEAVE_HOP = 8;
  static constexpr Fixed BACK_SLASH_SPEED = Fixed::from_text("-14.0");
};

// The lasso throw's finisher.
struct IzunaDropConstants {
  // Kept as an integer, unlike FALL_SPEED below; Cowboy.cpp turns such values into Fixed with
  // Fixed::from_int.
  static constexpr std::int64_t LIFT_SPEED = -20;
  static constexpr std::int64_t BACKWARDS_SPEED = 3;
  static constexpr Fixed GRAV = Fixed::from_text("0.9");
  static constexpr Fixed FALL_SPEED = Fixed::from_text("30");
  // An amount this size passed to gain_super_meter with a frozen round out is scaled to 93.75 and
  // rounded to 94.
  static constexpr std::int64_t SUPER_GAIN = 125;
  static constexpr Fixed SUPER_GAIN_STALE = Fixed::from_text("0.35");
  static constexpr std::int64_t LANDING_LAG = 40;
  static constexpr std::int64_t SWISH_STEP = 18;
};

}  // namespace characters::swordandgun
