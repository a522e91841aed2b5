/*
 * Gathers the robot's tuning numbers into plain structs of compile-time constants, which a class
 * takes in by inheriting the group it needs, as Robot does with RobotConstants and the plummet and
 * clap jump do with MoveStateConstants. Fractions are sim::Fixed values built from text, so no
 * floating-point rounding enters them, while ticks and other whole numbers are std::int64_t.
 * Vertical speeds and forces are negative upward, so a stronger rise is a smaller number. The two
 * missile arcs are the exception to the flat lists: they are filled-in MissileArc records, worked
 * out per missile index.
 */
#pragma once
// Every constant of the robot and its objects, written as the decimal texts they are, so the numbers
// can be checked line by line.

#include <array>
#include <cstdint>

#include "sim/fixed/Fixed.h"

namespace characters::robo {

using sim::Fixed;

// A base class of Robot, so its names are usable without a qualifier in the robot's methods and
// share one scope with RobotFields and Fighter. A new constant here must not clash with a member
// of either.
struct RobotConstants {
  static constexpr std::int64_t MAX_ARMOR_PIPS = 1;
  static constexpr std::int64_t ARMOR_STARTUP_TICKS = 3;
  static constexpr std::int64_t WC_EXTRA_ARMOR_STARTUP_TICKS = 2;
  static constexpr std::int64_t FLY_TICKS = 25;
  static constexpr Fixed FLY_FORCE = Fixed::from_text("1.65");
  static constexpr Fixed FORWARD_FLY_SPEED_MODIFIER = Fixed::from_text("1.0");
  static constexpr Fixed MAX_FORWARD_FLIGHT_SPEED = Fixed::from_text("9");
  static constexpr Fixed MAX_BACKWARD_FLIGHT_SPEED = Fixed::from_text("5");
  // A limit on the negative side: a rise at -7 is faster than this and a rise at -5 is within it,
  // so a comparison written for positive speeds would be the wrong way round.
  static constexpr Fixed MAX_FLY_UP_SPEED = Fixed::from_text("-6");
  static constexpr Fixed FLY_GRAV = Fixed::from_text("0.05");
  // Far out of reach of one flight's own gravity: 25 ticks at 0.05 add only 1.25 to the fall
  // speed. Raising FLY_GRAV or FLY_TICKS a little does not bring this cap into play.
  static constexpr Fixed FLY_MAX_FALL_SPEED = Fixed::from_text("100.0");
  static constexpr std::int64_t DRAIN_AIR_OPTION_BAR_AMOUNT = 20;
  static constexpr std::int64_t GAIN_AIR_OPTION_BAR_AMOUNT = 3;
  // Equals four drains of 20. A change to DRAIN_AIR_OPTION_BAR_AMOUNT alters that ratio, so the
  // two are best weighed together.
  static constexpr std::int64_t MIN_AIR_OPTION_BAR_AMOUNT = 80;
  static constexpr std::int64_t GAIN_AIR_OPTION_BAR_ON_HIT = 300;
  static constexpr std::int64_t MAGNET_TICKS = 100;
  static constexpr std::int64_t MAGNET_MIN_TICKS = 10;
  static constexpr std::int64_t MAGNET_MIN_BOMB_DIST = 64;
  static constexpr Fixed MAGNET_STRENGTH = Fixed::from_text("1.6");
  static constexpr Fixed MAGNETIZE_OPPONENT_BLOCKED_MOD = Fixed::from_text("0.75");
  static constexpr Fixed MAGNET_BOMB_STRENGTH = Fixed::from_text("1.0");
  static constexpr Fixed MAGNETIZE_BOMB_STRENGTH_INCREASE = Fixed::from_text("0.1");
  // Negative because up is negative y: a robot 60 above the ground stands at -60, which is less
  // than -48, so being high enough means being at or below this number.
  static constexpr std::int64_t GROUND_POUND_MIN_HEIGHT = -48;

  static constexpr std::int64_t HONK_COOLDOWN = 30;
  static constexpr std::int64_t LOIC_METER = 1000;
  // Half of LOIC_METER. The remaining 500 takes 100 gains of LOIC_GAIN at 5 each.
  static constexpr std::int64_t START_LOIC_METER = 500;
  static constexpr std::int64_t LOIC_GAIN = 5;
  // Equal to LOIC_GAIN, so as the values stand the two gains fill the meter equally fast; changing
  // one alone makes them differ.
  static constexpr std::int64_t LOIC_GAIN_NO_ARMOR = 5;
  static constexpr Fixed BOUNCE_SPEED = Fixed::from_text("10");

  // The rules around those: the flight's vertical scale is never below 0.3 and its force is taken
  // at 0.4; rising while flying down keeps three quarters; hovering keeps 0.90 of the speed; a
  // blocked melee attack gives a quarter of the on-hit gain.
  static constexpr Fixed MIN_FLY_UP_SCALE = Fixed::from_text("0.3");
  // Applied to FLY_FORCE, this leaves 1.65 × 0.4 = 0.66 of vertical force.
  static constexpr Fixed FLY_VERTICAL_FORCE_SCALE = Fixed::from_text("0.4");
  // A rise at the full -6 would keep -4.5. The factor stays between 0 and 1 so that it slows the
  // rise without reversing it.
  static constexpr Fixed FLY_DOWN_RISE_KEEP = Fixed::from_text("0.75");
  // Repeated use shrinks the speed by a tenth of what is left: 10, then 9, then 8.1, so it fades
  // smoothly rather than stopping at once.
  static constexpr Fixed HOVER_KEEP = Fixed::from_text("0.90");
  // Integer division of GAIN_AIR_OPTION_BAR_ON_HIT gives 300 / 4 = 75, which alone stays under
  // MIN_AIR_OPTION_BAR_AMOUNT of 80. The divisor must not be zero.
  static constexpr std::int64_t BLOCKED_AIR_BAR_DIVISOR = 4;
  static constexpr std::int64_t FLY_CLICK_EVERY = 5;
};

struct RobotStateConstants {
  static constexpr Fixed GRENADE_SPEED = Fixed::from_text("10.5");
  // Sets the range of the index in MissileArc: counted from zero, three missiles use 0, 1 and 2.
  static constexpr std::int64_t MISSILES = 3;
  static constexpr std::int64_t BACKHAND_SPEED = 5;
};

struct GrenadeConstants {
  static constexpr std::int64_t LIFETIME = 900;
  // PARRY_WINDOW_CLOSE_TICKS is derived from this as 30 - 3 = 27, so changing it moves the parry
  // window too, and a value under 3 would make that result negative.
  static constexpr std::int64_t ACTIVATE_TIME = 30;
  static constexpr Fixed DI_INFLUENCE = Fixed::from_text("5");
  static constexpr Fixed DI_HORIZONTAL_MODIFIER = Fixed::from_text("0.85");
  static constexpr Fixed DI_DEGRADATION_PER_HIT = Fixed::from_text("0.0");
  static constexpr std::int64_t NUDGE_DISTANCE = 10;
  static constexpr std::int64_t ARM_TIME_REDUCTION_ON_HIT = 5;
  static constexpr std::int64_t ARM_TIME_ON_OPPONENT_HIT = 4;
  static constexpr Fixed KNOCKBACK_MULTIPLIER = Fixed::from_text("1.5");
  static constexpr Fixed CREATOR_DI_INFLUENCE = Fixed::from_text("12");
  // Valid indexes are 0 to 3, here and in the fall speeds below, which hold one entry for each of
  // the same tiers. CREATOR_HIT_COUNT_CAP is 4, so a capped count cannot serve as an index as it
  // stands.
  static constexpr std::array<Fixed, 4> CREATOR_TIER_AIR_SPEEDS = {
      Fixed::from_text("12"), Fixed::from_text("14.25"), Fixed::from_text("23.75"), Fixed::from_text("28.5")};
  static constexpr std::array<Fixed, 4> CREATOR_TIER_FALL_SPEEDS = {
      Fixed::from_text("15"), Fixed::from_text("15"), Fixed::from_text("20"), Fixed::from_text("24")};
  static constexpr std::int64_t CREATOR_HIT_COUNT_CAP = 4;
  static constexpr std::int64_t GROUNDED_RESET_FRAMES = 60;

  static constexpr Fixed BOUNCE_THRESHOLD = Fixed::from_text("2.0");
  // The negative sign turns the speed round and 0.7 is what survives: 10 becomes -7. Left to this
  // factor alone, 10 shrinks through 7, 4.9, 3.43 and 2.4 to 1.68, the first value under
  // BOUNCE_THRESHOLD.
  static constexpr Fixed BOUNCE_MULTIPLIER = Fixed::from_text("-0.7");
  // The parry window closes 3 ticks after arming; a struck grenade settles after tick 10 below
  // speed 5; a blocked unarmed grenade rebounds at -0.9; the rolling animation steps every 8 px.
  static constexpr std::int64_t PARRY_WINDOW_CLOSE_TICKS = ACTIVATE_TIME - 3;
  static constexpr std::int64_t SETTLE_AFTER_TICK = 10;
  static constexpr Fixed SETTLE_SPEED = Fixed::from_text("5");
  static constexpr Fixed BLOCK_REBOUND = Fixed::from_text("-0.9");
  static constexpr std::int64_t ROLL_STEP = 8;
  static constexpr std::int64_t EXPLOSION_Y = -8;
};

struct OrbitalStrikeConstants {
  static constexpr std::int64_t MAX_WIDTH = 32;
  static constexpr std::int64_t FADE_IN_TIME = 6;
  // With AIM_ACCEL at 1, going from rest to this speed takes ten steps; the firing pair,
  // FIRE_MOVE_SPEED and FIRE_ACCEL, needs three.
  static constexpr std::int64_t AIM_MOVE_SPEED = 10;
  static constexpr std::int64_t AIM_ACCEL = 1;
  static constexpr std::int64_t GROUND_FIRE_DISTANCE = 64;
  static constexpr std::int64_t FIRE_MOVE_SPEED = 3;
  static constexpr std::int64_t ACTIVE_TIME = 20;
  static constexpr std::int64_t NEUTRAL_PENALTY = 1;
  static constexpr std::int64_t WIGGLE_PENALTY = 3;
  static constexpr std::int64_t WIGGLE_PENALTY_INCREASE = 3;
  static constexpr std::int64_t FIRE_ACCEL = 1;
  static constexpr std::int64_t MIN_AIM_TICKS_GALVANIZE = 20;
  static constexpr std::int64_t MIN_AIM_TICKS = 14;
  static constexpr std::int64_t MAX_AIM_TICKS = 85;
  static constexpr std::int64_t FIRE_TIME = 120;
  static constexpr std::int64_t LOIC_FIRE_TIME = 60;
  static constexpr std::int64_t FIRE_DAMAGE = 6;
  // Same as FIRE_DAMAGE, whereas LOIC_FIRE_TIME is half of FIRE_TIME, so the two kinds of fire
  // differ here in length and not in damage.
  static constexpr std::int64_t LOIC_DAMAGE = 6;
  static constexpr std::int64_t DAMAGE_FREQUENCY = 3;
  static constexpr std::int64_t MIN_ACTIVE_TIME = 5;
  static constexpr std::int64_t MAX_SPEED_BONUS = 16;
  static constexpr std::int64_t SELF_ARMOR_DIST = 30;
  static constexpr std::int64_t LAST_FRAME = 200;
};

// Shared by the robot's movement states, which read these names unqualified. Each prefix marks the
// move a value belongs to, since they all land in the same scope.
struct MoveStateConstants {
  // Drive
  static constexpr Fixed DRIVE_SPEED_LIMIT = Fixed::from_text("20");
  // Loaded when DriveForward directly follows DriveBackward. The count drops before it is tested,
  // so five ticks pass without a push and the sixth drives.
  static constexpr std::int64_t DRIVE_STALL = 6;
  static constexpr Fixed DRIVE_DRIFT_X_FRIC = Fixed::from_text("0.12");
  static constexpr Fixed DRIVE_JUMP_VERTICAL_FORCE = Fixed::from_text("-10");
  // The jump at power 0, with DRIVE_JUMP_VERTICAL_FORCE the jump at power 100. The full force is
  // also the end of the input range that power is mapped from, so it must not be zero.
  static constexpr Fixed DRIVE_JUMP_MINIMUM_FORCE = Fixed::from_text("-5");
  static constexpr Fixed DRIVE_JUMP_HORIZ_FORCE = Fixed::from_text("5.0");
  static constexpr Fixed DRIVE_JUMP_X_FRIC = Fixed::from_text("0.015");
  static constexpr Fixed DRIVE_JUMP_GRAV = Fixed::from_text("0.6");
  static constexpr Fixed DRIVE_JUMP_FALL_SPEED = Fixed::from_text("16");
  static constexpr Fixed DRIVE_WHEELIE_X_FRIC = Fixed::from_text("0.15");
  // Propel
  static constexpr std::int64_t PROPEL_FRICTION_TICKS = 20;
  static constexpr Fixed PROPEL_GROUND_FRICTION = Fixed::from_text("0.2");
  static constexpr Fixed PROPEL_FORCE = Fixed::from_text("1");
  // Step
  static constexpr std::int64_t STEP_MOVE_AMOUNT = 15;
  static constexpr std::int64_t STEP_EXTRA_FORWARD_MOVEMENT = 6;
  static constexpr std::int64_t STEP_FLIP_LAG = 2;
  static constexpr std::int64_t STEP_STARTUP_LAG = 3;
  static constexpr std::int64_t STEP_REVERSE_PENALTY = 10;
  // Plummet
  static constexpr Fixed PLUMMET_DESCEND_SPEED = Fixed::from_text("13");
  // Landing
  static constexpr Fixed SPEED_HITBOX_ACTIVATION = Fixed::from_text("5.0");
  static constexpr Fixed SPEED_HITBOX_RATIO = Fixed::from_text("1.0");
  static constexpr std::int64_t LANDING_BASE_DAMAGE = 10;
  static constexpr Fixed LANDING_DAMAGE_MODIFIER = Fixed::from_text("0.3");
  static constexpr std::int64_t SHOCKWAVE_X = 16;
  // Clap jump
  static constexpr Fixed CLAP_GRAV = Fixed::from_text("0.58");
  // ClapJump picks between the grounded and airborne pairs once, in its frame 0. A clap begun in
  // the air takes both the stronger gravity and the higher fall cap, so it comes down sooner.
  static constexpr Fixed CLAP_STARTED_IN_AIR_GRAV = Fixed::from_text("0.80");
  static constexpr Fixed CLAP_MAX_FALL_SPEED = Fixed::from_text("3.0");
  static constexpr Fixed CLAP_STARTED_IN_AIR_MAX_FALL_SPEED = Fixed::from_text("8.0");
  // Added to a hitbox's own hitlag for the first clap jump of a combo: a hitbox with 6 gives its
  // victim 21.
  static constexpr std::int64_t CLAP_EXTRA_VICTIM_HITLAG = 15;
  static constexpr std::int64_t CLAP_AUTO_LAG = 4;
};

struct AttackConstants {
  // Chainsaw
  static constexpr std::int64_t CHAINSAW_START_TICK = 10;
  static constexpr std::int64_t CHAINSAW_END_TICK = 19;
  static constexpr Fixed HITBOX_DISTANCE = Fixed::from_text("48");
  static constexpr std::int64_t CHAINSAW_IASA_AT = 34;
  static constexpr std::int64_t CHAINSAW_HITBOX_RAISE = 6;
  // Saw blade
  static constexpr Fixed PUSH_BACK_AMOUNT = Fixed::from_text("6");
  // Ground slam
  static constexpr Fixed WALK_BACK_SPEED = Fixed::from_text("-4.0");
  // Signs are relative to each other: back is negative and slower, forward positive and faster.
  static constexpr Fixed WALK_FORWARD_SPEED = Fixed::from_text("6.0");
  static constexpr std::int64_t SINGLE_HIT_WAIT_TICKS = 2;
  static constexpr std::int64_t SINGLE_HIT_START_TICK = 31;
  static constexpr std::int64_t SINGLE_HIT_WAIT_TICK = 32;
  static constexpr std::int64_t SLAM_STEP = 16;
  // Corner carry
  static constexpr Fixed CARRY_GRAB_ADDED_FORCE = Fixed::from_text("1.5");
  static constexpr std::int64_t CARRY_GRAB_MAX_TICK = 15;
  static constexpr Fixed CARRY_HOLD_ADDED_FORCE = Fixed::from_text("2.0");
  static constexpr std::int64_t RELEASE_DIST_FROM_WALL = 64;
  static constexpr std::int64_t CARRY_HOLD_MAX_TICK = 240;
  static constexpr std::int64_t CARRY_COMBO_DURATION = 20;
  // Kill process
  static constexpr std::int64_t DAMAGE_PER_BAR = 75;
  // Over ALL_BARS, nine bars at 75 come to 675 and at this 30 to 270; at the floor of 20 they come
  // to 180.
  static constexpr std::int64_t COMBO_DAMAGE_PER_BAR = 30;
  static constexpr std::int64_t MIN_DAMAGE_PER_BAR = 20;
  static constexpr std::int64_t MIN_COMBO_DAMAGE_PER_BAR = 20;
  static constexpr std::int64_t MIN_DAMAGE = 150;
  static constexpr std::int64_t MIN_COMBO_DAMAGE = 150;
  static constexpr std::int64_t ALL_BARS = 9;
  static constexpr std::int64_t ALL_BARS_LEVEL = 200;
  static constexpr std::int64_t ALL_BARS_COMBO_LEVEL = 11;
  static constexpr Fixed SPIN_GRAV = Fixed::from_text("0.66");
  static constexpr Fixed SPIN_FALL_SPEED = Fixed::from_text("20");
  // Command grab
  static constexpr std::int64_t COMMAND_GRAB_PRORATION = 12;
};

struct MissileConstants {
  static constexpr Fixed UP_FORCE = Fixed::from_text("-0.3");
  static constexpr Fixed FORWARD_FORCE = Fixed::from_text("0.01");
  static constexpr Fixed FORWARD_INCREASE = Fixed::from_text("0.02");
  static constexpr Fixed UP_FORCE_UNTIL = Fixed::from_text("-0.8");
  static constexpr std::int64_t FLY_SOUND_EVERY = 5;
};

// One arc's parameters: base + per-index × i for the missile of index i.
struct MissileArc {
  // SIDE and UP fill these thirteen fields by position, so a field added or moved here shifts the
  // values after it unless both lists change as well.
  Fixed ascent_angle_base, ascent_angle_per_index;
  Fixed descent_angle_base, descent_angle_per_index;
  std::int64_t ascent_ticks_base, ascent_ticks_per_index;
  std::int64_t arc_ticks_base, arc_ticks_per_index;
  Fixed speed_base, speed_per_index;
  Fixed steer_factor;
  Fixed descent_force_base, descent_force_increase;
};

struct MissileArcConstants {
  // Only the descent angle varies by index: 1.6, 1.43 and 1.26 for missiles 0, 1 and 2. They climb
  // alike and spread on the way down.
  static constexpr MissileArc SIDE = {Fixed::from_text("-1.4"),
                                      Fixed::from_text("0.0"),
                                      Fixed::from_text("1.6"),
                                      Fixed::from_text("-0.17"),
                                      8,
                                      0,
                                      2,
                                      0,
                                      Fixed::from_text("12.0"),
                                      Fixed::from_text("0.0"),
                                      Fixed::from_text("0.35"),
                                      Fixed::from_text("0.05"),
                                      Fixed::from_text("0.05")};
  // The reverse of SIDE: the ascent angles are -1.371, -1.571 and -1.771, evenly spaced, and the
  // descent angle is 1.5 for every index.
  static constexpr MissileArc UP = {Fixed::from_text("-1.371"),
                                    Fixed::from_text("-0.2"),
                                    Fixed::from_text("1.5"),
                                    Fixed::from_text("0.0"),
                                    7,
                                    0,
                                    10,
                                    0,
                                    Fixed::from_text("10.0"),
                                    Fixed::from_text("0.0"),
                                    Fixed::from_text("0.35"),
                                    Fixed::from_text("0.05"),
                                    Fixed::from_text("0.05")};
};

struct LandingShockwaveConstants {
  static constexpr std::int64_t BASE_HITSTUN = 30;
  static constexpr std::int64_t MIN_HITSTUN = 10;
  static constexpr Fixed LESS_DAMAGE_PER_PIXEL = Fixed::from_text("0.025");
  // At 0.05 per pixel, the drop from BASE_HITSTUN to MIN_HITSTUN, 30 to 10, spans 400 pixels; at
  // 0.025, one point of damage goes every 40 pixels.
  static constexpr Fixed LESS_HITSTUN_PER_PIXEL = Fixed::from_text("0.05");
  static constexpr Fixed MIN_SPEED = Fixed::from_text("6");
  static constexpr Fixed SPEED_MULTIPLIER = Fixed::from_text("1.25");
  static constexpr std::int64_t PARRY_WINDOW_FRAME = 5;
};

}  // namespace characters::robo
