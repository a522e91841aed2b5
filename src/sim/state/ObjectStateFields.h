#pragma once
// Every simulated field of an object state apart from its signals and the links to its own children:
// its settings and its timeline. ObjectState takes these by value when it is copied, so a clone has
// all of them without a field list to keep in step; its dictionaries are shared until one copy changes
// them, so a clone never sees the original's writes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/SharedDictionary.h"
#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"

namespace sim {

struct ObjectStateFields {
  // ---- Physics ----
  bool apply_forces = false;
  bool apply_fric = false;
  bool apply_grav = false;
  bool reset_momentum = false;
  bool reset_x_momentum = false;
  bool reset_y_momentum = false;

  // ---- Custom physics ----
  bool apply_custom_x_fric = false;
  bool apply_custom_y_fric = false;
  bool apply_custom_grav = false;
  bool apply_forces_no_limit = false;
  Fixed custom_x_fric;
  Fixed custom_y_fric;
  Fixed custom_grav;
  Fixed custom_grav_max_fall_speed;
  bool apply_custom_limits = false;
  Fixed custom_max_air_speed = Fixed::from_int(15);
  Fixed custom_max_ground_speed = Fixed::from_int(10);

  // ---- Animation and length ----
  std::string fallback_state = "Wait";
  std::string sprite_animation;  // empty: the state's name
  std::int64_t anim_length = 1;
  std::int64_t sprite_anim_length = -1;  // below 0: filled at set-up
  std::int64_t ticks_per_frame = 1;
  // Frame timing lines of a custom fighter's state ("A-B[-N] E"), read by the match view only.
  std::string animation_timings;
  bool loop_animation = false;
  std::int64_t animation_loop_start = 0;
  bool absolute_loop = false;
  bool refresh_loop = true;
  bool endless = false;
  bool disable_at_end = false;

  // ---- Static force (one force at force_tick) and enter force (on the first tick) ----
  // A zero speed is no force.
  Fixed force_dir_x;
  Fixed force_dir_y;
  Fixed force_speed;
  std::int64_t force_tick = 0;
  Fixed enter_force_dir_x;
  Fixed enter_force_dir_y;
  Fixed enter_force_speed;

  // ---- Particles ----
  std::string particle_scene;  // resource path; empty for none
  FixedVec2 particle_position;
  bool spawn_particle_on_enter = false;

  // ---- Screenshake ----
  std::int64_t state_screenshake_tick = -1;  // -1 never fires
  FixedVec2 state_screenshake_dir;
  Fixed state_screenshake_length = Fixed::from_text("0.25");  // seconds
  std::int64_t state_screenshake_amount = 10;

  // ---- Timed particles ----
  std::string timed_particle_scene;
  FixedVec2 timed_particle_position;
  std::int64_t timed_spawn_particle_tick = 1;

  // ---- Sfx (presentation only) ----
  std::string enter_sfx;  // sound name; empty for none
  double enter_sfx_volume = -15.0;
  std::string sfx;
  std::int64_t sfx_tick = 1;
  double sfx_volume = -15.0;
  double sfx_pitch_variation = 0.1;
  bool override_same_sfx = false;
  bool override_same_wav = false;

  // ---- Projectiles ----
  std::string projectile_scene;
  std::int64_t projectile_tick = 1;
  std::int64_t projectile_pos_x = 0;
  std::int64_t projectile_pos_y = 0;
  bool projectile_local_pos = true;
  bool projectile_match_facing = false;

  // ---- Other, flip, meta, auto ----
  std::int64_t extra_parry_hitlag = 0;
  std::int64_t flip_frame = -1;  // -1 never
  bool force_same_direction_as_previous_state = false;
  // Tick -> the name of a host operation, or a list [name, args...]. Keys are whole numbers (scene
  // texts such as "5" are read as ticks). Scene tables, shared by the copies until one changes.
  engine::SharedDictionary host_commands;
  std::int64_t earliest_hitbox = 0;
  engine::SharedDictionary throw_positions;

  // ---- Timeline ----
  std::int64_t current_tick = -1;
  std::int64_t current_real_tick = -1;
  std::int64_t start_tick = -1;
  std::int64_t last_facing = 1;
  std::int64_t exit_tick = -1;
  bool same_as_last_state = false;
  std::int64_t max_tick = -1;
  std::int64_t max_tick_shared = -1;
  // Ticks that have a tick-named operation (collected at set-up).
  std::vector<std::int64_t> frame_methods;
  std::vector<std::int64_t> frame_methods_shared;
  std::string anim_name;
  bool was_blocked = false;
  std::int64_t number_of_hits_blocked = 0;

  // ---- Box flags, found at set-up ----
  bool has_hitboxes = false;  // a hitbox that is not of type Detect
  bool is_grab = false;       // a ThrowBox child
  bool is_guard_break = false;
  // The tick counter value the limb hurtbox cache was computed for.
  std::optional<std::int64_t> _hurtbox_cache_tick;
};

}  // namespace sim
