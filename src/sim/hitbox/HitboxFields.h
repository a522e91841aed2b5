#pragma once
// Every setting and simulated run-time field of a hitbox, apart from its geometry (the collision box),
// its signals and its links to other nodes. Hitbox takes these by value when it is copied, and a ghost
// twin takes them whole, so there is no field list to keep in step with the copies.
//
// Decimal settings are Fixed; the sound volumes and pitch variation are presentation only and never
// feed the simulation.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/object/HitHeight.h"
#include "sim/object/HitboxType.h"

namespace sim {

struct HitboxFields {
  // The spark a hit shows when the player has switched style sparks off, and every hitbox's spark
  // until a style or a projectile's creator gives it another.
  static constexpr const char* DEFAULT_HIT_PARTICLE = "res://fx/HitEffect1";

  // The state's schedule skips a scheduled hitbox that is not activated.
  bool activated = true;

  // ---- Damage ----
  std::int64_t damage = 0;
  std::int64_t damage_in_combo = -1;  // -1: damage (resolved in the hit record)
  std::int64_t minimum_damage = 0;
  Fixed chip_damage_modifier = Fixed::one();

  // ---- Hit properties ----
  HitboxType hitbox_type = HitboxType::Normal;
  std::int64_t hitstun_ticks = 30;
  std::int64_t combo_hitstun_ticks = -1;  // -1 becomes hitstun_ticks at init
  std::int64_t hitlag_ticks = 4;
  std::int64_t victim_hitlag = -1;        // -1 becomes hitlag_ticks at activation
  std::int64_t combo_victim_hitlag = -1;  // -1 becomes victim_hitlag at activation
  std::int64_t damage_proration = 0;
  bool scale_combo = true;
  std::int64_t combo_scaling_amount = 1;
  bool cancellable = true;
  bool increment_combo = true;
  bool hits_otg = false;
  bool hits_vs_standing = true;
  bool hits_vs_grounded = true;
  bool hits_vs_aerial = true;
  bool can_counter_hit = true;
  Fixed di_modifier = Fixed::one();
  Fixed sdi_modifier = Fixed::one();
  Fixed meter_gain_modifier = Fixed::one();
  std::int64_t parry_meter_gain = -1;
  bool ignore_armor = false;
  std::string followup_state;
  bool force_grounded = false;
  bool can_clash = true;  // forced off for Detect at init
  bool hits_vs_dizzy = true;
  bool beats_grab = true;
  bool hits_projectiles = true;
  bool ignore_projectile_armor = false;
  bool allowed_to_hit_own_team = true;

  // ---- Block properties ----
  bool guard_break = false;
  std::int64_t guard_break_proration = 1;
  bool block_punishable = false;
  bool parriable = true;
  bool block_cancel_allowed = true;
  std::int64_t plus_frames = 0;  // -1024 .. 1024
  HitHeight hit_height = HitHeight::Mid;

  // ---- Grouping ----
  std::int64_t priority = 0;
  std::int64_t group = 0;

  // ---- Effects ----
  std::int64_t screenshake_amount = 4;
  std::int64_t screenshake_frames = -1;  // below 0: the victim hitlag
  std::string hit_particle;              // scene; empty for none
  bool replace_hit_particle = false;
  FixedVec2 camera_bump_dir;
  std::string whiff_particle;  // scene; empty for none
  bool bump_on_whiff = false;
  bool rumble = true;

  // ---- Sounds (presentation only) ----
  std::string whiff_sound = "sound/common/whiff1.wav";
  std::string hit_sound = "sound/common/hit1.wav";
  std::string hit_bass_sound = "sound/common/hit_bass.wav";
  double whiff_sound_volume = -8.0;
  double hit_sound_volume = -5.0;
  double bass_sound_volume = -5.0;
  bool bass_on_whiff = false;
  bool override_same_sfx = false;
  bool override_same_wav = false;
  double sfx_pitch_variation = 0.1;

  // ---- Knockback ----
  Fixed dir_x = Fixed::one();
  Fixed dir_y = -Fixed::one();
  Fixed knockback = Fixed::from_int(10);
  bool launch_reversible = false;
  bool vacuum = false;
  bool send_away_from_center = false;
  Fixed block_pushback_modifier = Fixed::one();
  bool block_pushback_reversible = false;
  Fixed block_reverse_pushback_modifier = Fixed::one();
  Fixed pushback_x = Fixed::one();

  // ---- Knockback type ----
  std::string grounded_hit_state = "HurtGrounded";
  std::string aerial_hit_state = "HurtAerial";
  std::int64_t minimum_grounded_frames = -1;
  bool knockdown = false;
  bool knockdown_extends_hitstun = true;
  bool hard_knockdown = false;
  bool disable_collision = true;
  bool air_ground_bounce = false;
  bool ground_bounce = true;
  Fixed ground_bounce_knockback_modifier = Fixed::one();
  bool wall_slam = false;

  // ---- Frame data and loops ----
  std::int64_t start_tick = 0;
  std::int64_t active_ticks = 5;
  bool always_on = false;
  bool looping = false;
  std::int64_t loop_active_ticks = 2;
  std::int64_t loop_inactive_ticks = 2;
  std::string misc_data;

  // ---- Run time ----
  // Ticks since activation (named apart from the operation tick()).
  std::int64_t current_tick = 1;
  bool active = false;
  bool enabled = false;  // false in a loop's disabled window
  bool spawn_particle_effect = true;
  bool throw_ = false;  // `throw` in scenes and records: set on an active throw box
  bool played_whiff_sound = false;
  // Names of the objects this hitbox has hit; each member of the group keeps its own list.
  std::vector<std::string> hit_objects;
  // The spark of a landed hit (a style's or the creator's), replaced through the object.
  std::string HIT_PARTICLE = DEFAULT_HIT_PARTICLE;

  bool operator==(const HitboxFields&) const = default;
};

}  // namespace sim
