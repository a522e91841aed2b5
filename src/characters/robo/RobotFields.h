#pragma once
// Every simulated field of the robot beyond the fighter's own: Robot takes these by value when it is
// copied, so a clone (a ghost, an undo, a determinism check) carries all of them.

#include <cstdint>
#include <string>

#include "sim/fixed/Fixed.h"

namespace characters::robo {

struct RobotFields {
  // ---- Armor ----
  std::int64_t armor_pips = 1;
  bool buffer_armor = false;
  std::int64_t armor_startup_ticks = 0;
  bool armor_active = false;
  bool super_armor_installed = false;
  bool got_hit_in_armor = false;
  bool landed_move = false;

  // ---- Flight: flying_dir is {fly_dir_x, fly_dir_y} while flying, none otherwise ----
  bool flying = false;
  std::int64_t fly_dir_x = 0;
  std::int64_t fly_dir_y = 0;
  std::int64_t fly_ticks_left = 0;
  bool start_fly = false;
  bool fly_fx_started = false;
  // What the view shows: the flight flames, the taunt effect and the magnet effect.
  bool fly_fx_emitting = false;
  bool kestro_fx_emitting = false;
  bool magnet_fx_emitting = false;
  // The body is drawn upside down (a grenade thrown downward).
  bool sprite_flipped_v = false;
  // The drive jump's spinning sprite stands in for the body while shown, turned by its rotation.
  bool drive_jump_sprite_shown = false;
  sim::Fixed drive_jump_rotation;

  // ---- Magnet ----
  std::int64_t magnet_ticks_left = 0;
  bool magnetize_opponent = false;
  bool magnetize_opponent_blocked = false;
  sim::Fixed magnetize_bomb_strength;
  std::string grenade_object;  // empty: none

  // ---- Ground pound and the rest ----
  bool can_ground_pound = false;
  bool can_gain_ground_pound = true;
  bool buffer_reset_ground_pound = false;
  std::int64_t propel_friction_ticks = 0;
  std::string flame_touching_opponent;  // empty: none
  bool nade_explosion_in_combo = false;
  bool can_flamethrower = true;
  std::int64_t kill_process_super_level = 0;
  bool used_earthquake_grab = false;
  std::int64_t step_count = 0;
  bool can_unlock_gratuitous = true;

  // ---- Strike meter, drive cancel, horn ----
  std::int64_t loic_meter = 0;
  bool can_loic = false;
  bool loic_draining = false;
  std::int64_t loic_dir = 0;
  bool orbital_strike_out = false;
  std::string orbital_strike_projectile;  // empty: none
  bool drive_cancel = false;
  bool buffer_drive_cancel = false;
  bool honking = false;
  std::int64_t honking_cooldown = 0;
};

}  // namespace characters::robo
