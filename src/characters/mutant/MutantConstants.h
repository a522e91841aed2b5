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
  // The rebirth's glow, shown on the chest while the rebirth reaches.
  static constexpr const char* REBIRTH_EFFECT = "res://characters/mutant/RebirthGlow";
  static constexpr const char* REBIRTH_EFFECT_LIMB = "Chest";
  // Frames of the twist attack's spinning sprite, which wraps.
  static constexpr std::int64_t TWIST_SPRITE_FRAMES = 8;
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
  static constexpr const char* FIZZLE_EFFECT = "res://characters/mutant/ThornFizzle";
  static constexpr Fixed SWEEP_BACK = Fixed::from_text("10");
};

struct AcidBubbleConstants {
  static constexpr Fixed KNOCKBACK_MULTIPLIER = Fixed::from_text("2.0");
  static constexpr Fixed MAX_SPEED = Fixed::from_text("10.0");
  // A poison bubble on ticks 11 to 14 goes back to tick 10 while the opponent is within 30; a bubble
  // below 5 above the floor is put there and bounces up at a quarter of its fall.
  static constexpr std::int64_t LINGER_FIRST_TICK = 11;
  static constexpr std::int64_t LINGER_LAST_TICK = 14;
  static constexpr std::int64_t LINGER_BACK_TICK = 10;
  static constexpr Fixed LINGER_DISTANCE = Fixed::from_text("30");
  static constexpr std::int64_t FLOOR_Y = -5;
  static constexpr Fixed FLOOR_BOUNCE = Fixed::from_text("-0.25");
};

struct GasBombConstants {
  static constexpr std::int64_t NUM_BUBBLES = 7;
  static constexpr std::int64_t STRAIGHT_FRAMES = 20;
  static constexpr Fixed HOMING_FORCE = Fixed::from_text("0.9");
  static constexpr Fixed HOMING_DECEL = Fixed::from_text("0.85");
  static constexpr Fixed MAX_HOMING_SPEED = Fixed::from_text("12");
  static constexpr Fixed BLOOM_MIN_DISTANCE = Fixed::from_text("32");
  // Bounces, the burst and homing: 2 bounces at 0.75 of the last speed; the burst at tick 180;
  // homing from 115 away, bursting within it when heading toward the opponent (cosine above 0.707);
  // bubbles leave at twice the bomb's unit velocity plus a draw of up to 1.15, each living 60 + k ticks.
  static constexpr std::int64_t BOUNCES = 2;
  static constexpr Fixed BOUNCE_KEEP = Fixed::from_text("0.75");
  static constexpr std::int64_t BURST_TICK = 180;
  static constexpr Fixed HOMING_DISTANCE = Fixed::from_text("115");
  static constexpr Fixed HOMING_BURST_COSINE = Fixed::from_text("0.707");
  static constexpr Fixed BUBBLE_BASE_SPEED = Fixed::from_text("2.0");
  static constexpr Fixed BUBBLE_SPREAD = Fixed::from_text("1.15");
  static constexpr std::int64_t BUBBLE_LENGTH = 60;
  static constexpr std::int64_t BLOOM_AVAILABLE_TICK = 7;
  static constexpr const char* BUBBLE_SCENE = "res://characters/mutant/projectiles/GasBombBubble";
};

struct GasBombTrailConstants {
  static constexpr std::int64_t TRAIL_LENGTH = 30;
  static constexpr const char* COLOR = "64d26b";
};

struct PoisonConstants {
  static constexpr std::int64_t NUM_ACID_BUBBLES = 1;
  static constexpr Fixed ACID_BUBBLE_SPEED = Fixed::from_text("17");
  static constexpr std::int64_t STARTUP = 16;
  // The first bubble 36 ticks in; the poison lasts 360 object ticks (600 state ticks at most).
  static constexpr std::int64_t FIRST_BUBBLE_STARTUP = 36;
  static constexpr std::int64_t LIFETIME = 360;
  static constexpr std::int64_t STATE_LIFETIME = 600;
  static constexpr const char* BUBBLE_SCENE = "res://characters/mutant/projectiles/AcidBubble";
  static constexpr const char* PARTICLE_EFFECT = "res://characters/mutant/PoisonCloud";
};

struct ProjectileGrabConstants {
  static constexpr std::int64_t JUMP_FORCE = -10;
  static constexpr Fixed JUMP_HORIZ_SPEED = Fixed::from_text("7.0");
  static constexpr std::int64_t FIGHTER_JUMP_FORCE = -5;
  static constexpr std::int64_t BASE_JUMP_FORCE = -5;
  // Each later vault off the mutant's own objects in one airtime, and the push forward on the ground.
  static constexpr Fixed VAULT_SCALE = Fixed::from_text("0.85");
  static constexpr Fixed GROUND_PUSH = Fixed::from_text("5");
};

struct RebirthConstants {
  static constexpr Fixed PULL_SPEED = Fixed::from_text("1.5");
  static constexpr std::int64_t REGEN = 25;
};

struct AirSwipeConstants {
  static constexpr Fixed HIT_LIFT = Fixed::from_text("-7");
};

struct OverheadClawConstants {
  // 3 units forward on each of ticks 5 to 11.
  static constexpr std::int64_t CREEP = 3;
  static constexpr std::int64_t CREEP_FIRST_TICK = 5;
  static constexpr std::int64_t CREEP_LAST_TICK = 11;
};

struct AcidSlashHConstants {
  static constexpr Fixed FORCE_SPEED = Fixed::from_text("10");
};

struct AcidSlashJConstants {
  static constexpr Fixed FORWARD_X_FORCE = Fixed::from_text("13");
  static constexpr Fixed FORWARD_Y_FORCE = Fixed::from_text("-13");
  static constexpr Fixed UP_X_FORCE = Fixed::from_text("5");
  static constexpr Fixed UP_Y_FORCE = Fixed::from_text("-16");
  static constexpr Fixed AIR_MODIFIER = Fixed::from_text("0.75");
  static constexpr Fixed GROUND_MODIFIER = Fixed::from_text("0.85");
};

struct BiteGrabConstants {
  static constexpr Fixed MOVE_X = Fixed::from_text("2.0");
  static constexpr std::int64_t BACK_LAG = 5;
  // It creeps while its tick is below 13.
  static constexpr std::int64_t CREEP_TICKS = 13;
};

struct BiteThrowConstants {
  // The least proration of a combo after the bite.
  static constexpr std::int64_t BITE_PRORATION = 3;
};

struct MutantThrowConstants {
  // Out of a neutral juke.
  static constexpr std::int64_t JUKE_THROW_LENGTH = 21;
  static constexpr std::int64_t JUKE_THROW_GROUNDED_FRAMES = 3;
};

struct CausticSpikeConstants {
  // The angle facing left is pi to six decimals; the spike turns 0.2 of the way to its aim a tick
  // and settles with friction 0.14 on frame 20.
  static constexpr Fixed LEFT_ANGLE = Fixed::from_text("3.141593");
  static constexpr Fixed TURN_SHARE = Fixed::from_text("0.2");
  static constexpr Fixed SETTLE_FRICTION = Fixed::from_text("0.14");
};

struct CausticSpikeStateConstants {
  static constexpr Fixed PUSH = Fixed::from_text("10.0");
  static constexpr Fixed EXTRA_FORCE = Fixed::from_text("9.0");
  // A ground combo lags 4 ticks; an air combo skips from tick 1 to 5 and is interruptible on 18.
  static constexpr std::int64_t COMBO_LAG = 4;
  static constexpr std::int64_t AIR_SKIP_TO = 5;
  static constexpr std::int64_t AIR_INTERRUPT_TICK = 18;
};

struct GasBombStateConstants {
  static constexpr Fixed FORCE = Fixed::from_text("19");
};

struct MutantRollConstants {
  static constexpr Fixed DOWN_ROLL_SPEED = Fixed::from_text("10");
  // A downward roll's invulnerability ends on this frame, four before the shared roll's.
  static constexpr std::int64_t DOWN_ROLL_INVULNERABLE_END = 6;
};

struct WallTrickConstants {
  static constexpr Fixed MOVE_X_1 = Fixed::from_text("-3");
  static constexpr Fixed MOVE_Y_1 = Fixed::from_text("-1");
  static constexpr Fixed MOVE_SPEED_1 = Fixed::from_text("25");
  static constexpr Fixed MOVE_X_2 = Fixed::from_text("-1");
  static constexpr Fixed MOVE_Y_2 = Fixed::from_text("-1");
  static constexpr Fixed MOVE_SPEED_2 = Fixed::from_text("19");
  static constexpr std::int64_t JUMP_TICK = 4;
  static constexpr std::int64_t AIR_ADVANTAGE = 3;
  static constexpr std::int64_t DOWN_TICK = 7;
  // A neutral juke lengthens by this much when the trick starts; the leap's particle 16 ahead.
  static constexpr std::int64_t JUKE_EXTENSION = 2;
  static constexpr std::int64_t PARTICLE_AHEAD = 16;
};

struct WallTrickFollowupConstants {
  // Movement from this tick; grounded below this height; a miss without a wall after this tick.
  static constexpr std::int64_t MOVE_TICK = 4;
  static constexpr std::int64_t FLOOR_HEIGHT = 2;
  static constexpr std::int64_t MISS_TICK = 11;
  static constexpr Fixed GROUND_EXIT_X = Fixed::from_text("0.33");
};

struct PounceFailRollConstants {
  static constexpr Fixed VEL_MUL = Fixed::from_text("0.5");
  // A landing after this tick knocks the mutant down.
  static constexpr std::int64_t KNOCKDOWN_TICK = 8;
};

struct DashThroughAttackConstants {
  static constexpr std::int64_t TRACKING_SPEED = 7;
  static constexpr std::int64_t MIN_TRACKING_SPEED = 40;
  // Tracking may start between these ticks; the turn, collision and gravity come back on these frames.
  static constexpr std::int64_t TRACK_FIRST_TICK = 4;
  static constexpr std::int64_t TRACK_LAST_TICK = 11;
  static constexpr Fixed END_X_KEEP = Fixed::from_text("0.15");
  static constexpr Fixed HIT_X_KEEP = Fixed::from_text("0.75");
};

struct TwistAttackConstants {
  static constexpr Fixed MOVE_SPEED = Fixed::from_text("11");
  static constexpr Fixed HITBOX_X = Fixed::from_text("34");
  static constexpr Fixed HURTBOX_X = Fixed::from_text("19");
  static constexpr std::int64_t PIVOT_Y = -15;
  // Motion from frame 6, the spin shows from frame 10, frame cheating until frame 25; a downward
  // twist lands after tick 14.
  static constexpr std::int64_t MOTION_FRAME = 6;
  static constexpr std::int64_t SPIN_FRAME = 10;
  static constexpr std::int64_t HOLD_FRAME = 25;
  static constexpr std::int64_t LAND_AFTER_TICK = 14;
};

struct SwipeAirConstants {
  // The plain landing is taken below these ticks outside a combo; the grounded variant turns
  // projectile-invulnerable on frame 4.
  static constexpr std::int64_t PLAIN_LANDING_TICK = 2;
  static constexpr std::int64_t GROUNDED_PLAIN_LANDING_TICK = 5;
  static constexpr std::int64_t GROUNDED_INVULNERABLE_FRAME = 4;
};

}  // namespace characters::mutant
