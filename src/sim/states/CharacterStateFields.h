#pragma once
// Every setting and run-time field of a move state, with its default. CharacterState takes these by
// value when it is copied (as ObjectState copies its own), so a clone has all of them; the one list
// of node pointers is re-found by the clone.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SharedVector.h"
#include "sim/fixed/Fixed.h"
#include "sim/states/MoveOptions.h"

namespace sim {

class UsableRequirement;

struct CharacterStateFields {
  enum class ActionType : std::int64_t { Movement, Attack, Special, Super, Defense, Hurt };
  enum class BusyInterrupt : std::int64_t { Normal, Hurt, None };
  enum class AirType : std::int64_t { Grounded, Aerial, Both };

  static constexpr std::int64_t WHIFF_SUPER_GAIN = 10;

  // The fixed category names.
  static constexpr std::string_view GROUNDED_DEFENSE = "GroundedDefense";
  static constexpr std::string_view AERIAL_DEFENSE = "AerialDefense";
  static constexpr std::string_view GROUNDED_GRAB = "GroundedGrab";
  static constexpr std::string_view AERIAL_GRAB = "AerialGrab";
  static constexpr std::string_view WAIT = "Wait";
  static constexpr std::string_view FALL = "Fall";
  static constexpr std::string_view OFFENSIVE_BURST = "OffensiveBurst";
  static constexpr std::string_view INSTANT_CANCEL = "InstantCancel";
  static constexpr std::string_view BUSY_NORMAL = "BusyNormal";
  static constexpr std::string_view BUSY_HURT = "BusyHurt";
  // The entry of the stance list that allows every stance.
  static constexpr std::string_view ALL_STANCES = "All";

  // ---- Menu ----
  std::string title;  // empty: the state's name at init
  bool show_in_menu = true;
  ActionType type = ActionType::Movement;
  std::string data_ui_scene;   // resource path; empty for none
  MoveOptions data_options;    // what the data panel offers; none: the move takes no data
  std::string button_texture;  // resource path; empty for none
  bool flip_icon = true;
  bool flip_with_facing = false;

  // ---- Air data ----
  AirType air_type = AirType::Grounded;
  bool uses_air_movement = false;
  bool ignore_air_option_use_in_combos = false;
  bool land_cancel = false;
  std::int64_t landing_recovery = -1;  // negative: the land-cancel state's own default
  std::int64_t min_land_cancel_frame = -1;
  std::string land_cancel_state = "Landing";

  // ---- Interrupt data ----
  std::int64_t iasa_at = -1;  // negative: counted back from anim_length at init
  std::int64_t iasa_on_hit = -1;
  bool iasa_on_hit_on_block = true;
  std::vector<std::int64_t> interrupt_frames;  // a value: every state and every copy has its own
  bool throw_techable = false;
  bool interruptible_on_opponent_turn = false;
  bool update_facing_on_exit = true;
  bool dynamic_iasa = true;
  bool backdash_iasa = false;
  bool allow_framecheat = false;
  bool next_state_on_hold = true;
  bool next_state_on_hold_on_opponent_turn = false;
  bool combo_only = false;
  bool neutral_only = false;
  bool end_feint = true;
  bool usable_from_whiff_cancel_if_possible = true;
  bool count_projectile_hits = true;
  std::string hold_restart;

  // ---- Interrupt categories (texts: one name a line) ----
  BusyInterrupt busy_interrupt_type = BusyInterrupt::Normal;
  bool burst_cancellable = true;
  bool burstable = true;
  bool self_hit_cancellable = true;
  bool self_interruptable = true;
  bool reversible = true;
  bool instant_cancellable = true;
  bool force_feintable = false;
  bool can_feint_if_possible = true;
  bool selectable = true;
  std::string interrupt_from_string;
  std::string interrupt_into_string;
  std::string hit_cancel_into_string;
  std::string interrupt_exceptions_string;
  std::string hit_cancel_exceptions_string;

  // ---- Stances ----
  std::string allowed_stances_string = "Normal";
  std::string change_stance_to;

  // ---- Misc ----
  bool release_opponent_on_startup = false;
  bool release_opponent_on_exit = false;
  bool initiative_effect_flag = false;
  std::int64_t initiative_startup_reduction_amount = 0;
  bool apply_pushback = true;
  bool beats_backdash = false;
  std::int64_t no_collision_start_frame = -1;
  std::int64_t no_collision_end_frame = -1;
  bool can_be_counterhit = true;
  std::int64_t tick_priority = 0;
  Fixed velocity_forward_meter_gain_multiplier = Fixed::one();
  Fixed whiff_meter_gain_multiplier = Fixed::one();
  bool draw_cancel_on_block = false;
  std::int64_t draw_cancel_on_block_min_tick = 0;
  // The initiative effect's scene (resource path; empty: none).
  std::string initiative_effect;

  // ---- Super ----
  std::int64_t super_level_ = 0;
  std::int64_t supers_used_ = -1;  // -1: spends super_level_
  std::int64_t super_freeze_ticks_ = 15;
  bool super_effect_ = false;
  bool scale_combo_meter_ = false;
  bool force_super_effect = false;

  // ---- Run-time fields ----
  // The category lists are set up once and seldom change, so a match's copies share them until one does.
  engine::SharedVector<std::string> interrupt_from;
  engine::SharedVector<std::string> interrupt_into;
  engine::SharedVector<std::string> hit_cancel_into;
  engine::SharedVector<std::string> interrupt_exceptions;
  engine::SharedVector<std::string> hit_cancel_exceptions;
  engine::SharedVector<std::string> busy_interrupt_into;
  engine::SharedVector<std::string> allowed_stances;
  // The UsableRequirement children, in child order (re-found in a clone).
  std::vector<UsableRequirement*> usable_requirement_nodes;
  std::int64_t starting_iasa_at = -1;
  bool start_interruptible_on_opponent_turn = false;
  bool started_in_air = false;
  bool entered_in_air = false;
  bool hit_yet = false;
  bool hit_anything = false;
  bool hit_fighter = false;
  bool hit_hit_cancellable_projectile = false;
  bool character_state_was_blocked = false;
  bool started_during_combo = false;
  bool feinting = false;
  bool feinted_last = false;
  bool is_hurt_state = false;
  bool is_brace = false;
  bool initiative_startup_reduction = false;
  bool land_cancelled = false;
};

}  // namespace sim
