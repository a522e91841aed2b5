/*
 * Gives the ninja's code its numbers and resource paths as compile-time constants. The structs
 * hold no data of their own, so taking one as a base adds names but no state to hash or copy.
 * Ninja's tick and turn rules, the Locked hook and the HitGrab dash read their blocks through
 * inheritance. Some names recur, such as SPIN_DEGREES and MOMENTUM_REDUCTION_X's shorter kin, so a
 * class with two blocks as bases must qualify any name both declare.
 */
#pragma once
// Every constant of the ninja, its objects and its moves, in one place and written as the decimal
// texts they are, so that the numbers can be checked line by line. Each block is named after the
// class that uses it; the classes take their block as a base.

#include <cstdint>

#include "sim/fixed/Fixed.h"

namespace characters::stickman {

using sim::Fixed;

struct NinjaConstants {
  // Serves twice: as the countdown before the opponent is freed, and as the margin added to its
  // hitstun in a trade, so that it is still in hitstun when the countdown ends.
  static constexpr std::int64_t UPPERCUT_HITSTUN_CANCEL_DELAY = 2;
  // Scales the stored speed at release: 11 gives 12.925.
  static constexpr Fixed RELEASE_MODIFIER = Fixed::from_text("1.175");
  static constexpr Fixed HOOK_DISABLE_DIST = Fixed::from_text("32");
  // The force added on each pulling tick, not the speed reached; MAX_PULL_SPEED bounds that.
  static constexpr Fixed HOOK_PULL_SPEED = Fixed::from_text("3");
  static constexpr Fixed MAX_PULL_SPEED = Fixed::from_text("15");
  // Negative y is up, so this is the fastest rise allowed, and values below it are raised to it.
  static constexpr Fixed MAX_PULL_UPWARD_SPEED = Fixed::from_text("-10");
  // Equal to the pull's limit but a separate rule: it bounds a release together with the vertical
  // speed the ninja already has.
  static constexpr Fixed MAX_MOMENTUM_UPWARD_SPEED = Fixed::from_text("-10");
  static constexpr std::int64_t BACKWARD_PULL_PENALTY = 2;
  // Ten times BLEED_INTERVAL, which gives ten hits. A length that is not a multiple brings the
  // first hit sooner: 84 would hit after 4 ticks, and eleven times in all.
  static constexpr std::int64_t SKULL_SHAKER_BLEED_TICKS = 80;
  static constexpr std::int64_t SKULL_SHAKER_BLEED_DAMAGE = 2;
  // Not taken off directly: it is multiplied by the stored speed and divided by
  // STORE_DECAY_DIVISOR, so at speed 11 a tick costs 0.055.
  static constexpr Fixed BOOST_REDUCTION_PER_FRAME = Fixed::from_text("0.1");
  // Takes over below speed 10, where the proportional step would be smaller, and is itself halved
  // there.
  static constexpr Fixed MIN_BOOST_REDUCTION_PER_FRAME = Fixed::from_text("0.05");

  // The rules around those: a bleed hit every 8 ticks, at a quarter of the meter; a store stops
  // decaying below speed 8 and decays at half the step below 10; a detach ordered while pulling waits
  // 5 ticks; a parried release adds 10 hitlag ticks; the hook breaks only after 5 locked ticks.
  static constexpr std::int64_t BLEED_INTERVAL = 8;
  // Passed to take_damage with each bleed hit; it scales the meter, not the damage.
  static constexpr Fixed BLEED_METER_GAIN_MODIFIER = Fixed::from_text("0.25");
  // Compared strictly, so a store at exactly 8 still loses one more step before decay stops.
  static constexpr Fixed STORE_DECAY_FLOOR = Fixed::from_text("8");
  static constexpr Fixed STORE_DECAY_HALVED_BELOW = Fixed::from_text("10");
  // Together with the two reductions it puts the crossover at speed 10, since 0.1 * 10 / 20 =
  // 0.05. Changing one of the three moves that point away from STORE_DECAY_HALVED_BELOW.
  static constexpr Fixed STORE_DECAY_DIVISOR = Fixed::from_text("20");
  static constexpr std::int64_t DETACH_DELAY_WHILE_PULLING = 5;
  static constexpr std::int64_t RELEASE_PARRIED_HITLAG = 10;
  // The comparison is strict, so tick 6 of the locked state is the first on which the hook can
  // break.
  static constexpr std::int64_t HOOK_BREAK_MIN_LOCKED_TICKS = 5;
  static constexpr std::int64_t RELEASE_FREEZE_TICKS = 2;
  static constexpr std::int64_t RELEASE_EFFECT_HEIGHT = -16;
  // Inclusive: gravity returns on tick 8.
  static constexpr std::int64_t AIR_DASH_FLOAT_TICKS = 7;
  // Above STORE_DECAY_HALVED_BELOW, so a store at this speed decays at the full step at first.
  static constexpr Fixed STARTING_STORED_SPEED = Fixed::from_text("11");
  static constexpr std::int64_t STARTING_STICKY_BOMBS = 3;
  static constexpr std::int64_t MAX_MOMENTUM_STORES = 3;
  // A lower bound: a fourth palm strike in the same combo meets it too.
  static constexpr std::int64_t STERNUM_EXPLODER_PALM_STRIKES = 3;
  static constexpr const char* STORE_MOMENTUM_EFFECT = "res://characters/stickman/StoreMomentumEffect";
  static constexpr const char* SUMMON_PARTICLE = "res://characters/stickman/projectiles/SummonParticle";
};

// ---- Objects ----

struct ShurikenConstants {
  static constexpr const char* STACKRIKEN_SCENE = "res://characters/stickman/projectiles/Stackriken";
  static constexpr Fixed STACK_FORCE_MULTIPLIER = Fixed::from_text("0.9");
  static constexpr Fixed STACKRIKEN_REFRESH_FORCE_MULTIPLIER = Fixed::from_text("0.5");
  static constexpr std::int64_t LIFETIME = 120;
  // Sixteen steps of this size make a full turn.
  static constexpr Fixed SPIN_DEGREES = Fixed::from_text("22.5");
};

struct StackrikenConstants {
  static constexpr std::int64_t REFRESH_AMOUNT = 24;
  static constexpr Fixed HOMING_FORCE = Fixed::from_text("0.25");
  static constexpr std::int64_t BLOCK_HITS = 5;
  static constexpr Fixed MIN_RATIO = Fixed::from_text("0.5");
  static constexpr std::int64_t FRAMES_PER_DAMAGE_LOSS = 5;
  static constexpr std::int64_t GRACE_PERIOD = 20;
  static constexpr Fixed SPIN_DEGREES = Fixed::from_text("22.5");
  static constexpr Fixed HIT_SPEED_MODIFIER = Fixed::from_text("0.85");
  static constexpr std::int64_t REFRESH_STEP = 3;
};

struct GrapplingHookConstants {
  static constexpr std::int64_t MAX_HEIGHT = 300;
  static constexpr Fixed LOCK_DISTANCE = Fixed::from_text("8");
  static constexpr Fixed CHARACTER_LOCK_DISTANCE = Fixed::from_text("16");
  static constexpr Fixed HOOK_VS_HOOK_LOCK_DISTANCE = Fixed::from_text("16");
  // Used while the hook has an attached name; the terrain time below covers a hook without one.
  static constexpr std::int64_t MAX_LOCK_TIME = 120;
  static constexpr std::int64_t MAX_LOCK_TIME_TERRAIN = 90;
  static constexpr std::int64_t WALL_LOCK_DISTANCE = 2;
  static constexpr Fixed FALL_CAP = Fixed::from_text("1000000000000");
};

struct StickyBombConstants {
  static constexpr Fixed ATTACH_DISTANCE = Fixed::from_text("16");
  static constexpr std::int64_t EXPLODE_TICKS = 10;
  static constexpr std::int64_t ATTACH_AFTER_TICKS = 2;  // attaches after more than this many
  static constexpr std::int64_t BIG_EXPLODE_TICK = 120;
  static constexpr std::int64_t EXPLODE_END_TICK = 15;
  static constexpr std::int64_t EXPLODE_BUMP_STRENGTH = 10;
  static constexpr Fixed EXPLODE_BUMP_SECONDS = Fixed::from_text("0.1666666667");  // 10/60 s
};

struct SummonKunaiConstants {
  static constexpr Fixed Y_MODIFIER = Fixed::from_text("5.0");
  // This direction is not of unit length, being about 1.1 long, so a force scaled by it directly
  // comes out larger than the force alone.
  static constexpr Fixed ENTER_DIR_X = Fixed::from_text("-0.45");
  static constexpr Fixed ENTER_DIR_Y = Fixed::from_text("-1.0");
  static constexpr Fixed ENTER_FORCE = Fixed::from_text("6.0");
  static constexpr Fixed KICKBACK = Fixed::from_text("-2.0");
  static constexpr std::int64_t SPREAD_DEGREES = 20;
  static constexpr std::int64_t WALL_MARGIN = 5;
  static constexpr std::int64_t WALL_KEEP_INSIDE = 6;
  static constexpr std::int64_t THROW_FRAME = 23;
  static constexpr std::int64_t END_FRAME = 45;
  static constexpr const char* KUNAI_SCENE = "res://characters/stickman/projectiles/Kunai";
};

struct SummonSlideKickConstants {
  static constexpr std::int64_t ACTIVE_FRAMES = 40;
};

// ---- Move states ----

struct StoreMomentumConstants {
  static constexpr Fixed STORE_MODIFIER = Fixed::from_text("0.90");
};

struct GrapplingHookStateConstants {
  static constexpr Fixed SPEED = Fixed::from_text("15");
};

struct StickyBombStateConstants {
  static constexpr Fixed THROW_SPEED = Fixed::from_text("15");
  static constexpr Fixed THROW_DIR_X = Fixed::from_text("0.0");
  // Positive y is down, so with an x of 0 the direction points straight down. Its length is 1.15,
  // not 1.
  static constexpr Fixed THROW_DIR_Y = Fixed::from_text("1.15");
  static constexpr Fixed GRAV = Fixed::from_text("0.35");
  static constexpr Fixed FALL_SPEED = Fixed::from_text("5");
  static constexpr std::int64_t THROW_TICK = 15;
  static constexpr std::int64_t THROW_X = 20;
  static constexpr std::int64_t LANDING_AFTER_TICK = 10;
  static constexpr const char* BOMB_SCENE = "res://characters/stickman/projectiles/StickyBomb";
};

struct StickyBombThrowConstants {
  static constexpr std::int64_t BOMB_FRAME = 30;
  static constexpr std::int64_t BOMB_Y = -16;
  static constexpr std::int64_t HOLD_BELOW_TICK = 28;
};

struct SummonConstants {
  static constexpr const char* KUNAI_SUMMON_SCENE =
      "res://characters/stickman/projectiles/StickmanSummonKunai";
  static constexpr const char* SLIDE_SUMMON_SCENE =
      "res://characters/stickman/projectiles/StickmanSummonSlide";
  static constexpr std::int64_t SPAWN_X = 2;
  static constexpr std::int64_t SPAWN_Y = -16;
};

struct SwapPlacesConstants {
  static constexpr std::int64_t MAX_X_DIST = 300;
  static constexpr std::int64_t MAX_Y_DIST = 300;
  // At this rate 20 px comes to 5 and 60 px to 15, the minimum and maximum below.
  static constexpr Fixed BACKWARD_PENALTY_AMOUNT_PER_PX = Fixed::from_text("0.25");
  static constexpr std::int64_t BACKWARD_PENALTY_MAX_AMOUNT = 15;
  static constexpr std::int64_t BACKWARD_PENALTY_MIN_AMOUNT = 5;
  static constexpr std::int64_t CROSS_THROUGH_PENALTY = 5;
  // Lengths and the first interruptible tick, in neutral and in a combo.
  static constexpr std::int64_t NEUTRAL_LENGTH = 13;
  // One tick less than the length, as COMBO_IASA is to COMBO_LENGTH; a change to one of a pair
  // should keep it below the other.
  static constexpr std::int64_t NEUTRAL_IASA = 12;
  static constexpr std::int64_t COMBO_LENGTH = 8;
  static constexpr std::int64_t COMBO_IASA = 7;
  static constexpr std::int64_t DEST_DROP = 18;
  static constexpr std::int64_t GROUND_SNAP_HEIGHT = -16;
  static constexpr std::int64_t NEUTRAL_HITLAG = 2;
};

struct BackSwayConstants {
  static constexpr Fixed FORWARD_FORCE = Fixed::from_text("1.2");
};

struct QuickSlashConstants {
  static constexpr std::int64_t MOVE_DISTANCE = 120;
  static constexpr std::int64_t LANDING_LAG = 2;
  static constexpr std::int64_t BUFFER_ATTACK_GROUND_SNAP_DISTANCE = 4;
};

struct CaltropsStateConstants {
  static constexpr Fixed VERTICAL_FORCE = Fixed::from_text("-3");
  // Three entries in rising order, so an index must stay within 0 to 2.
  static constexpr Fixed HORIZ_FORCES[3] = {Fixed::from_text("5"), Fixed::from_text("9"),
                                            Fixed::from_text("14")};
  static constexpr std::int64_t OBJ_POS_X = 5;
  static constexpr std::int64_t OBJ_POS_Y = -16;
  static constexpr const char* CALTROPS_SCENE = "res://characters/stickman/projectiles/Caltrops";
};

struct DiveKickConstants {
  static constexpr Fixed MOMENTUM_REDUCTION = Fixed::from_text("0.75");
};

struct FireballConstants {
  static constexpr Fixed MOMENTUM_REDUCTION_X = Fixed::from_text("0.75");
  static constexpr Fixed MOMENTUM_REDUCTION_Y = Fixed::from_text("0.75");
  static constexpr Fixed GROUNDED_SPEED = Fixed::from_text("7.5");
  static constexpr std::int64_t STARTUP_LAG = 3;
};

struct SlideKickConstants {
  static constexpr Fixed X_FRIC = Fixed::from_text("0.06");
  static constexpr Fixed SPEED_LIMIT = Fixed::from_text("22");
};

struct NunChukJumpConstants {
  static constexpr Fixed SPEED_MODIFIER_AMOUNT = Fixed::from_text("10.0");
};

struct HitGrabConstants {
  // The dash speed at slider 0, with MAX_SPEED at 100; each slider point adds 0.11. Keep it below
  // MAX_SPEED, or a higher slider would give a slower dash.
  static constexpr Fixed MIN_SPEED = Fixed::from_text("3");
  static constexpr Fixed MAX_SPEED = Fixed::from_text("14");
};

}  // namespace characters::stickman
