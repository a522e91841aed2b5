#pragma once
// Every simulated field of the cowboy beyond the fighter's own: Cowboy takes these by value when it
// is copied, so a clone (a ghost, an undo, a determinism check) carries all of them. Object
// references are object names in the match's object map; empty is none.

#include <cstdint>
#include <string>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/fixed/Fixed.h"

namespace characters::swordandgun {

struct CowboyFields {
  std::int64_t bullets_left = CowboyConstants::BULLETS;
  bool has_gun = true;
  std::string gun_projectile;
  std::string lasso_projectile;
  bool lasso_parried = false;
  std::string after_image_object;
  bool detonating = false;
  bool shifting = false;
  bool shifted_this_frame = false;
  bool shifted_last_frame = false;
  bool drift_effect = false;
  std::int64_t drift_jump_timer = 0;
  bool milk_toggled = false;
  std::int64_t milk_toggle_tick = 0;
  std::string cut_projectile;
  Fixed default_max_air_speed = CowboyConstants::DEFAULT_MAX_AIR_SPEED;
  std::string temporal_round;
  std::int64_t active_time_bullets = 0;
  bool buffer_bullet_cancelling = false;
  bool bullet_cancelling = false;
  std::int64_t consecutive_shots = 1;
  std::int64_t shot_dir_x = 100;
  std::int64_t shot_dir_y = 0;
  bool used_aerial_h_slash = false;
  bool used_aerial_l_slice = false;
  bool lightning_slice_ground_bounced = false;
  std::int64_t lightning_slice_x = 0;
  std::int64_t lightning_slice_y = 0;
  bool up_swipe_momentum = true;
  std::int64_t stance_teleport_x = 0;
  std::int64_t stance_teleport_y = 0;
  std::int64_t fatal_cut_move_dir_x = 0;
  std::int64_t fatal_cut_move_dir_y = 0;
  std::int64_t fatal_cut_start_pos_x = 0;
  std::int64_t fatal_cut_start_pos_y = 0;
};

}  // namespace characters::swordandgun
