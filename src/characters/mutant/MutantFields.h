#pragma once
// Every simulated field of the mutant beyond the fighter's own: Mutant takes these by value when it
// is copied, so a clone (a ghost, an undo, a determinism check) carries all of them.

#include <cstdint>
#include <string>

#include "characters/mutant/MutantConstants.h"
#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"

namespace characters::mutant {

struct MutantFields {
  std::int64_t juke_pips = 2;
  Fixed juke_dir_x;
  Fixed juke_dir_y;
  std::int64_t juke_ticks = 0;
  std::int64_t up_juke_ticks = 0;
  std::int64_t juke_startup_ticks = 0;
  bool juked_this_turn = false;
  bool started_up_juke_from_ground = false;
  std::int64_t air_vaults = 0;
  bool can_air_dash = false;
  bool bc_charge = false;
  bool bloomed_last_turn = false;
  std::string shockwave_projectile;  // empty: none
  std::string spike_projectile;      // empty: none
  std::string gas_bomb_projectile;   // empty: none
  std::string poison_projectile;     // empty: none
  engine::Unshared<engine::Array> thorn_set;
  // The twist attack's spinning sprite: shown instead of the body while it spins, its frame and its
  // turn toward the lunge (radians, as seen facing right). Presentation only: not in the hash.
  bool twist_sprite_visible = false;
  std::int64_t twist_sprite_frame = 0;
  Fixed twist_sprite_rotation;
  // The action of the previous turn, for the install kept by an attack out of a slop dash.
  std::string previous_action;
};

}  // namespace characters::mutant
