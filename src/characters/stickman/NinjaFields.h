#pragma once
// Every simulated field of the ninja beyond the fighter's own: Ninja takes these by value when it is
// copied, so a clone (a ghost, an undo, a determinism check) carries all of them.

#include <cstdint>
#include <string>

#include "characters/stickman/NinjaConstants.h"
#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"

namespace characters::stickman {

struct NinjaFields {
  bool can_summon_kunai = true;
  bool can_summon_kick = true;
  bool bomb_thrown = false;
  std::string bomb_projectile;  // empty: none
  std::int64_t momentum_stores = 0;
  Fixed stored_momentum_x;
  Fixed stored_momentum_y;
  Fixed stored_speed_1 = NinjaConstants::STARTING_STORED_SPEED;
  Fixed stored_speed_2 = NinjaConstants::STARTING_STORED_SPEED;
  Fixed stored_speed_3 = NinjaConstants::STARTING_STORED_SPEED;
  std::int64_t sticky_bombs_left = NinjaConstants::STARTING_STICKY_BOMBS;
  std::int64_t quick_slash_start_pos_x = 0;
  std::int64_t quick_slash_start_pos_y = 0;
  Fixed quick_slash_move_dir_x;
  Fixed quick_slash_move_dir_y;
  std::string grappling_hook_projectile;  // empty: none
  bool pulling = false;
  bool used_grappling_hook = false;
  // Object name -> true; only grows during a match.
  engine::Unshared<engine::Dictionary> substituted_objects;
  std::int64_t skull_shaker_bleed_ticks = 0;
  bool released_this_turn = false;
  bool will_release_momentum = false;
  bool stackriken_out = false;
  bool can_divekick_hop = true;
  std::int64_t detach_delay = 0;
  bool cancel_opponent_hitstun_pending = false;
  std::int64_t cancel_opponent_hitstun_countdown = -1;
};

}  // namespace characters::stickman
