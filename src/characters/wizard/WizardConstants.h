/*
 * Holds the numbers, scene paths and weights that tune the wizard, grouped into structs, with no
 * code that runs. Every member is static constexpr, so a class that inherits a block gains names
 * but no per-object data, and cloning an object copies none of these values. The texts given to
 * Fixed::from_text are parsed at compile time. A class that inherits two blocks sharing a member
 * name, such as PUSH_SPEED in SparkBombExplodeConstants and SandstormConstants, must qualify it,
 * because the plain name would be ambiguous.
 */
#pragma once
// Every constant table of the wizard, its orb, its objects and its moves, written as the decimal texts
// they are, so the numbers can be checked line by line. Each class takes its block as a base.

#include <array>
#include <cstdint>
#include <string_view>

#include "sim/fixed/Fixed.h"

namespace characters::wizard {

using sim::Fixed;

struct WizardConstants {
  // The full gauge, from which three amounts are derived: 900 at the start, and 600 and 300 for
  // the two TK_ members. Changing it moves those three, but neither HOVER_MIN_AMOUNT nor the drain
  // and gain defaults in WizardFields. At the default hover_drain_amount of 25, a full gauge is
  // worth 1200 / 25 = 48 drains.
  static constexpr std::int64_t HOVER_AMOUNT = 1200;
  static constexpr std::int64_t HOVER_MIN_AMOUNT = 250;
  static constexpr Fixed HOVER_VEL_Y_POS_MODIFIER = Fixed::from_text("0.70");
  static constexpr Fixed HOVER_VEL_Y_NEG_MODIFIER = Fixed::from_text("0.94");
  static constexpr Fixed HOVER_GROUND_FRIC = Fixed::from_text("0.025");
  static constexpr std::int64_t ORB_SUPER_DRAIN = 2;
  static constexpr std::int64_t ORB_DRAIN_INCREASE_FREQUENCY = 120;
  static constexpr Fixed FAST_FALL_SPEED = Fixed::from_text("7");
  static constexpr Fixed ORB_PUSH_SPEED = Fixed::from_text("8.5");
  static constexpr Fixed TETHER_SPEED = Fixed::from_text("1.5");
  // Applied as a repeated factor to TETHER_SPEED, this first takes the pull below TETHER_SPEED_MIN
  // at the 67th step: 1.5 times 0.95 to the 66th is about 0.0508, and one step more gives about
  // 0.0483. It must stay below 1, or the pull would never fade.
  static constexpr Fixed TETHER_FALLOFF = Fixed::from_text("0.95");
  // Far more than the steps a fading pull needs to reach TETHER_SPEED_MIN, so that limit comes
  // long before this count could run out.
  static constexpr std::int64_t TETHER_TICKS = 99999999;
  static constexpr Fixed SPARK_BOMB_PUSH_DISTANCE = Fixed::from_text("90");
  static constexpr std::int64_t SPARK_EXPLOSION_GROUND_SPEED = 20;
  static constexpr std::int64_t SPARK_EXPLOSION_AIR_SPEED = 25;
  static constexpr std::int64_t SPARK_EXPLOSION_DASH_SPEED = 12;
  static constexpr std::int64_t SPARK_SPEED_FRAMES = 70;
  static constexpr std::int64_t SPARK_BOMB_SELF_DAMAGE = 31;
  static constexpr std::int64_t FLAME_WAVE_COOLDOWN = 30;
  // Whole-number division drops a remainder, so a HOVER_AMOUNT that is no multiple of 4 would be
  // rounded down in the derived amounts. They must also stay below HOVER_AMOUNT in the struct,
  // since the initialiser of a static member sees only names already declared.
  static constexpr std::int64_t TK_HOVER_AMOUNT = HOVER_AMOUNT / 2;
  static constexpr std::int64_t TK_LAUNCH_HOVER_AMOUNT = HOVER_AMOUNT / 4;

  // The rules around those: the gauge starts at three quarters, the tether ends below this pull, a
  // parried attack during spark speed costs these hitlag ticks, the jump's x factor during spark speed.
  static constexpr std::int64_t HOVER_START_AMOUNT = HOVER_AMOUNT * 3 / 4;
  static constexpr Fixed TETHER_SPEED_MIN = Fixed::from_text("0.05");
  static constexpr std::int64_t SPARK_SPEED_PARRY_HITLAG = 6;
  static constexpr Fixed SPARK_SPEED_JUMP_X_MODIFIER = Fixed::from_text("1.5");
  // Matches the length of the arrays in GeyserConstants. Those write their 3 out as a literal, so
  // raising this cap does not lengthen them, and an index beyond the third entry would be out of
  // bounds.
  static constexpr std::int64_t MAX_GEYSER_CHARGES = 3;
  static constexpr std::int64_t ORB_SPAWN_X = -10;
  static constexpr std::int64_t ORB_SPAWN_Y = -56;
  // Fits ten times into the 70 of SPARK_SPEED_FRAMES without a remainder.
  static constexpr std::int64_t SPARK_SPEED_SOUND_EVERY = 7;

  static constexpr std::string_view ORB_SCENE = "res://characters/wizard/projectiles/orb/Orb";
  // The same path as OrbConstants::SPAWN_PARTICLE, held in both blocks, so a moved scene has to be
  // changed in both places.
  static constexpr std::string_view ORB_SPAWN_PARTICLE = "res://fx/OrbSpawn";
};

struct OrbConstants {
  static constexpr Fixed ACCEL_SPEED = Fixed::from_text("0.30");
  static constexpr Fixed FRIC = Fixed::from_text("0.04");
  static constexpr Fixed PUSH_SPEED_LIMIT = Fixed::from_text("8");
  static constexpr std::int64_t PUSH_TICKS = 30;
  static constexpr std::int64_t LIGHTNING_Y = 132;
  static constexpr Fixed LIGHTNING_PUSH_FORCE = Fixed::from_text("-5");
  static constexpr std::int64_t ATTACK_SUPER_DRAIN = 0;
  static constexpr std::int64_t LIGHTNING_DRAIN = 0;
  static constexpr Fixed HIT_FORCE_MODIFIER = Fixed::from_text("2.0");
  static constexpr Fixed PUSH_BACK_FORCE = Fixed::from_text("10");
  static constexpr std::int64_t PUSH_BLOCK_LOCK_COOLDOWN = 20;
  static constexpr std::int64_t FIRE_TICKS = 20;
  static constexpr Fixed FIRE_MOVE_SPEED = Fixed::from_text("11");

  // The rest point is 30 px behind the wizard's hurtbox centre and 12 px up; the orb snaps onto it
  // closer than 1.5; the floor lift acts within 5 px; follow-up bolts come 15 ticks apart.
  static constexpr std::int64_t REST_OFFSET_X = -30;
  static constexpr std::int64_t REST_OFFSET_Y = -12;
  static constexpr Fixed SNAP_DISTANCE = Fixed::from_text("1.5");
  static constexpr std::int64_t FLOOR_LIFT_HEIGHT = -5;
  static constexpr std::int64_t STRIKE_TICKS = 15;
  static constexpr std::int64_t LIGHTNING_FOLLOWUPS = 2;
  static constexpr std::int64_t FIRE_STEER_TICKS = 3;

  static constexpr std::string_view DART_SCENE = "res://characters/wizard/projectiles/orb/OrbDart";
  static constexpr std::string_view LOCKED_DART_SCENE =
      "res://characters/wizard/projectiles/orb/LockedOrbDart";
  static constexpr std::string_view LIGHTNING_SCENE = "res://characters/wizard/projectiles/orb/OrbLightning";
  static constexpr std::string_view FIRE_SCENE = "res://characters/wizard/projectiles/orb/OrbFire";
  static constexpr std::string_view SPAWN_PARTICLE = "res://fx/OrbSpawn";
};

struct OrbDefaultConstants {
  static constexpr std::int64_t LIFETIME = 30000;
};

struct LightningConstants {
  static constexpr std::int64_t UNLOCKED_DAMAGE = 100;
  static constexpr std::int64_t LOCKED_DAMAGE = 110;
  // The bolt's picture: source rows 256 to 390 of 512-px-wide frames; the impact 22 px above its end.
  static constexpr std::int64_t SOURCE_WIDTH = 512;
  static constexpr std::int64_t SOURCE_TOP = 256;
  static constexpr std::int64_t SOURCE_BOTTOM = 390;
  // 390 - 256 = 134 rows, which counts SOURCE_BOTTOM as the first row past the picture. Being
  // derived, it follows when either edge moves; SOURCE_BOTTOM has to stay the larger of the two or
  // the height turns negative.
  static constexpr std::int64_t MAX_HEIGHT = SOURCE_BOTTOM - SOURCE_TOP;
  static constexpr std::int64_t IMPACT_ABOVE_END = 22;
};

struct SparkBombConstants {
  static constexpr std::int64_t DELAY_TICKS = 2;
};

struct SparkBombDefaultConstants {
  static constexpr Fixed ACTIVATE_DISTANCE = Fixed::from_text("24");
  static constexpr Fixed Y_FRIC = Fixed::from_text("0.05");
  static constexpr Fixed MOVE_SPEED = Fixed::from_text("2.5");
  static constexpr Fixed AVOID_SPEED = Fixed::from_text("0.50");
  // The same value as ACTIVATE_DISTANCE but a constant of its own, so changing one leaves the
  // other as it is.
  static constexpr Fixed AVOID_DISTANCE = Fixed::from_text("24.0");
  static constexpr std::int64_t TARGET_DROP = 10;
};

struct SparkBombExplodeConstants {
  // Not the same reach as WizardConstants::SPARK_BOMB_PUSH_DISTANCE, which is 90; the two are
  // independent.
  static constexpr Fixed PUSH_DISTANCE = Fixed::from_text("60");
  static constexpr Fixed PUSH_SPEED = Fixed::from_text("10");
};

struct FlameWaveStateConstants {
  static constexpr std::int64_t PROJECTILE_X = 40;
  static constexpr std::int64_t PROJECTILE_Y = -16;
};

struct OrbTeleportConstants {
  static constexpr std::int64_t SUPERS_CONSUMED = 1;
  static constexpr std::int64_t MAX_DIST_H = 640;
  static constexpr std::int64_t MAX_DIST_V = 200;
  static constexpr std::int64_t ARRIVAL_DROP = 16;
};

// An OrbTrigger starts with an empty type and a delay of 20. These values therefore count only
// once they are copied into its trigger_orb_type and trigger_orb_delay, which has to happen before
// OrbTrigger::step runs on the triggering tick.
struct ZephyrThrowConstants {
  static constexpr std::string_view TRIGGER_ORB_TYPE = "Sword";
  static constexpr std::int64_t TRIGGER_ORB_DELAY = 50;
};

struct VileClutchDefaultConstants {
  static constexpr std::int64_t SCREENSHAKE_AMOUNT = 3;
  static constexpr std::int64_t SCREENSHAKE_TICKS = 15;
};

struct TelekinesisConstants {
  static constexpr std::int64_t EXPLODE_TICK = 60;
  static constexpr std::int64_t HEAL_AMOUNT = 20;
  static constexpr Fixed ICE_FORCE_FACTOR = Fixed::from_text("0.35");
  static constexpr std::int64_t DISABLE_BUMP_AMOUNT = 10;
  static constexpr Fixed DISABLE_BUMP_SECONDS = Fixed::from_text("0.25");
};

struct TelekinesisDefaultConstants {
  static constexpr std::int64_t OFFSET_X = 0;
  static constexpr std::int64_t OFFSET_Y = -48;
  // A lerp by 0.18 covers 18 percent of the remaining distance at each step: from 100 away it
  // leaves 82, then 67.24. Values from 0 to 1 approach the target without passing it.
  static constexpr Fixed LERP_VALUE = Fixed::from_text("0.18");
  static constexpr Fixed DI_OFFSET_MAGNITUDE = Fixed::from_text("40");
  static constexpr Fixed VERTICAL_SOFTCAP = Fixed::from_text("20");
  static constexpr Fixed DOWN_SOFTCAP_MOD = Fixed::from_text("0.4");
  static constexpr Fixed UP_SOFTCAP_MOD = Fixed::from_text("0.2");
  static constexpr Fixed SIDE_FACTOR = Fixed::from_text("1.2");
  static constexpr Fixed TOWARD_FACTOR = Fixed::from_text("0.75");
  static constexpr std::int64_t DROP_FRAME = 150;
};

struct ConjurePebbleConstants {
  // Repeated paths act as weights. An even pick over the five entries gives the first boulder 2 in
  // 5, the second 2 in 5 and the third 1 in 5, so removing a seeming duplicate changes the odds.
  static constexpr std::array<std::string_view, 5> BOULDERS = {
      "res://characters/wizard/projectiles/TelekinesisBoulder",
      "res://characters/wizard/projectiles/TelekinesisBoulder2",
      "res://characters/wizard/projectiles/TelekinesisBoulder",
      "res://characters/wizard/projectiles/TelekinesisBoulder2",
      "res://characters/wizard/projectiles/TelekinesisBoulder3"};
  // Pairs by index with SILLY_ITEM_WEIGHTS, so reordering or inserting an item means doing the
  // same there; the tire at index 2 has the weight 5.
  static constexpr std::array<std::string_view, 5> SILLY_ITEMS = {
      "res://characters/wizard/projectiles/TelekinesisPebble",
      "res://characters/wizard/projectiles/TelekinesisBomb",
      "res://characters/wizard/projectiles/TelekinesisTire",
      "res://characters/wizard/projectiles/TelekinesisFruit",
      "res://characters/wizard/projectiles/TelekinesisIce"};
  // BetterRng::weighted_choice would draw 0 to 17 for these weights, both ends included. Draws 0
  // to 3 give index 0, 4 to 6 index 1, 7 to 11 index 2, 12 to 14 index 3 and 15 to 17 index 4, so
  // the first item gets 4 of the 18 draws and the tire 5.
  static constexpr std::array<std::int64_t, 5> SILLY_ITEM_WEIGHTS = {3, 3, 5, 3, 3};
  static constexpr std::int64_t NON_BOULDER_CHANCE = 15;
  static constexpr std::string_view GHOST_BOULDER =
      "res://characters/wizard/projectiles/TelekinesisBoulderGhost";
};

struct OrbPushConstants {
  static constexpr Fixed SPEED = Fixed::from_text("12");
};

// The three tether numbers repeat those of WizardConstants as doubles instead of Fixed. Nothing
// ties the two sets together, so a change to the pull there must be made here as well for the line
// to keep matching it.
struct OrbTetherLineConstants {
  static constexpr double DOT_SIZE = 4.0;
  static constexpr std::string_view COLOR = "1d8df5";
  static constexpr double DOT_SPACING = 8.0;
  // Eleven dots placed DOT_SPACING apart have ten gaps between them and span 80.
  static constexpr std::int64_t MAX_DOTS = 11;
  static constexpr double TETHER_SPEED_MAX = 1.5;
  static constexpr double TETHER_FALLOFF = 0.95;
  static constexpr double TETHER_SPEED_MIN = 0.05;
  static constexpr std::int64_t DRAW_DEPTH = -100;
};

struct LiftoffConstants {
  static constexpr Fixed SPEED = Fixed::from_text("15.0");
  static constexpr Fixed HITBOX_OFFSET = Fixed::from_text("-28.0");
  static constexpr std::int64_t FAST_FALL_REDUCTION = 200;
  static constexpr Fixed SPARK_X_FACTOR = Fixed::from_text("1.75");
  static constexpr Fixed FAST_FALL_Y_FACTOR = Fixed::from_text("0.25");
  static constexpr Fixed LANDING_VEL_Y_FACTOR = Fixed::from_text("0.75");
  static constexpr std::int64_t BACKWARD_PENALTY = 20;
};

struct WizardTauntConstants {
  static constexpr Fixed FRIC = Fixed::from_text("0.025");
};

// The arrays run in parallel, one entry per index. An initialiser list that is too short still
// compiles and fills the rest with zeros or empty paths, whereas one that is too long is a compile
// error, so count the entries when adding a level.
struct GeyserConstants {
  static constexpr std::array<Fixed, 3> MAX_DISTS = {Fixed::from_text("300"), Fixed::from_text("400"),
                                                     Fixed::from_text("500")};
  static constexpr std::int64_t STARTUP_LAG = 4;
  static constexpr std::array<std::string_view, 3> PARTICLES = {"res://fx/GeyserJet1", "res://fx/GeyserJet2",
                                                                "res://fx/GeyserJet3"};
  static constexpr std::array<std::int64_t, 3> DAMAGE = {130, 150, 170};
  // Each entry stays below the DAMAGE entry of the same index, and the gap narrows as the index
  // rises: 130, 100, 90.
  static constexpr std::array<std::int64_t, 3> MINDAMAGE = {0, 50, 80};
  static constexpr std::array<std::int64_t, 3> TIMING = {11, 11, 10};
  static constexpr std::array<std::int64_t, 3> PLUS = {1, 3, 4};
};

// The negative signs make these pulls. The speed of 5, the extra of 10 and the distance of 200
// equal those of SandstormConstants, where the positive signs push instead, so losing a sign
// reverses the effect.
struct CatchWindConstants {
  static constexpr Fixed PULL_SPEED = Fixed::from_text("-5");
  static constexpr Fixed MAX_EXTRA_PULL_DIST = Fixed::from_text("200");
  static constexpr Fixed MAX_EXTRA_PULL = Fixed::from_text("-10");
  static constexpr Fixed PULL_FORCE = Fixed::from_text("-1");
  static constexpr Fixed FIGHTER_PULL_SPEED = Fixed::from_text("-2");
};

struct SandstormConstants {
  static constexpr Fixed PUSH_SPEED = Fixed::from_text("5");
  static constexpr Fixed MAX_EXTRA_PUSH_DIST = Fixed::from_text("200");
  static constexpr Fixed MAX_EXTRA_PUSH = Fixed::from_text("10");
  static constexpr Fixed FIGHTER_PUSH_SPEED = Fixed::from_text("1");
  static constexpr Fixed PUSHBACK_SPEED_X = Fixed::from_text("0.25");
  static constexpr Fixed PUSHBACK_SPEED_Y = Fixed::from_text("0.25");
  // A factor below 1 shrinks what it multiplies: 5 becomes 4.25.
  static constexpr Fixed COMBO_REDUCTION = Fixed::from_text("0.85");
};

struct ManaStrikeConstants {
  static constexpr Fixed MAX_DISTANCE = Fixed::from_text("120");
  // The lower end of a range that MAX_DISTANCE closes. It must not exceed 120, because std::clamp
  // has undefined behaviour when its lower bound is above its upper one.
  static constexpr Fixed MIN_DISTANCE = Fixed::from_text("30");
  static constexpr std::int64_t STRIKE_TICK = 5;
};

struct ConfusingTouchConstants {
  static constexpr Fixed PUSH_FORCE = Fixed::from_text("5.0");
  static constexpr std::int64_t HIT_IASA = 12;
};

struct ConjureWeaponConstants {
  static constexpr std::int64_t HITSTUN = 20;
  static constexpr std::int64_t HITSTUN_AFTER_HIT = 25;
};

struct CombustConstants {
  static constexpr Fixed KICKBACK_X = Fixed::from_text("-3.0");
  static constexpr Fixed KICKBACK_Y = Fixed::from_text("-2.0");
};

struct MagicMissileConstants {
  static constexpr std::int64_t PROJECTILE_X = 10;
  static constexpr std::int64_t PROJECTILE_Y = -16;
};

struct VileClutchStateConstants {
  static constexpr Fixed MAX_DISTANCE = Fixed::from_text("500");
  static constexpr std::int64_t COMBO_IASA = 11;
  static constexpr std::int64_t NEUTRAL_IASA = 12;
};

}  // namespace characters::wizard
