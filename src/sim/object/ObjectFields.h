#pragma once
// Every simulated field of an object, apart from its signals and the links into its own subtree.
// BaseObj takes these by value when it is copied, so a clone has all of them without a field list
// to keep in step; dictionaries and lists are Unshared, so the clone's are its own.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/BetterRng.h"
#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/fixed/FGObject.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/ObjectHitbox.h"

namespace sim {

struct ObjectFields {
  // ---- Exported settings ----
  std::int64_t id = 1;
  bool dummy = false;
  Fixed gravity = Fixed::from_text("0.8");
  Fixed ground_friction = Fixed::from_text("2.5");
  Fixed air_friction = Fixed::from_text("0.2");
  Fixed max_ground_speed = Fixed::from_int(15);
  Fixed max_air_speed = Fixed::from_int(10);
  Fixed max_fall_speed = Fixed::from_int(15);
  // Accepted for scenes that set it; unused, since a clone takes every field.
  std::string extra_state_variables;
  bool damages_own_team = false;
  bool has_projectile_parry_window = true;
  bool always_parriable = false;
  engine::Unshared<engine::Dictionary> throw_positions;
  // What mods' hooks keep on this object across ticks (host:keep): plain values only, so that a copy
  // of the match carries it and the state hash covers it.
  engine::Unshared<engine::Dictionary> script_vars;

  // ---- Native parts ----
  FGObject chara;
  FixedMath fixed;

  // ---- Identity and match ----
  std::string obj_name;
  // The place in the match's registration order (fighters first), -1 before registration: the tick
  // finds objects by it instead of by name.
  std::int64_t obj_index = -1;
  std::string creator_name;  // empty: no creator
  bool is_ghost = false;
  std::int64_t stage_width = 0;
  std::int64_t ceiling_height = 0;
  bool has_ceiling = false;

  // ---- Snapshot ----
  // The body as of the last update_data, with the state's name and tick then; BaseObj::data() shows
  // it as the snapshot dictionary. Kept typed, since it is taken several times a tick and read far
  // less often.
  FGObject snapshot_body;
  std::string snapshot_state;
  std::int64_t snapshot_frame = 0;
  bool has_snapshot = false;

  // ---- Time ----
  std::int64_t current_tick = 0;
  std::int64_t game_tick = 0;
  std::int64_t hitlag_ticks = 0;
  std::int64_t combo_count = 0;

  // ---- Flags ----
  bool gravity_enabled = true;
  bool use_platforms = false;
  bool initialized = false;
  bool disabled = false;
  bool can_update_sprite = true;
  bool state_interruptable = true;
  bool state_hit_cancellable = false;
  engine::Unshared<engine::Variant> spawn_data;  // data for the first state

  // ---- Hits ----
  std::int64_t last_hit_frame = 0;
  std::string last_object_hit;
  // Every hitbox of every state, filled as the states initialise (nodes below this object).
  std::vector<ObjectHitbox*> hitboxes;
  bool invulnerable = false;
  bool projectile_invulnerable = false;
  bool throw_invulnerable = false;
  bool roll_projectile_invulnerable = false;
  bool aerial_attack_immune = false;
  bool grounded_attack_immune = false;
  engine::Unshared<engine::Dictionary> default_hurtbox{{"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}};

  // ---- Style ----
  std::string custom_hitspark;  // a hit-spark scene, empty for none
  engine::Unshared<engine::Variant> custom_hitspark_config;

  // ---- Random draws ----
  engine::BetterRng logic_rng;
  engine::BetterRng logic_rng_static;
  std::int64_t logic_rng_seed = 0;
  std::int64_t logic_rng_static_seed = 0;
  // Presentation only: never seeded or read by the simulation.
  engine::BetterRng rng;

  // ---- Sounds and hooks ----
  // Names of the sound players under "Sounds", in child order.
  std::vector<std::string> sounds;
  bool _init_hook_fired = false;
};

}  // namespace sim
