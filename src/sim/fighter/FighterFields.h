#pragma once
// Every simulated field of a fighter on top of the object's, with its starting value. Fighter takes
// these by value when it is copied (as BaseObj does with ObjectFields), so a clone has all of them;
// dictionaries and variants are Unshared, so the clone's are its own.
//
// Decimal values are Fixed and steering vectors FixedVec2; their texts appear only where they are
// observed (snapshots, the state hash, ghost copies by name).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/fighter/FighterConstants.h"
#include "sim/fighter/FighterView.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"

namespace sim {

struct FighterFields : FighterConstants {
  // The input record that characters may keep for themselves; the base fighter never touches it.
  struct InputState {
    engine::Unshared<engine::Variant> name;
    engine::Unshared<engine::Variant> data;
  };

  // ---- Class values that characters may change for themselves ----
  std::int64_t MAX_HEALTH = 1500;
  std::vector<std::string> HOLD_RESTARTS{"Wait",      "Fall",     "DashForward", "ParryHigh",
                                         "BlockHigh", "ParryLow", "ParryAir"};
  engine::Unshared<engine::Dictionary> HOLD_FORCE_STATES{{"ParrySuper", "ParryHigh"},
                                                         {"DashBackward", "Wait"}};

  // ---- Per-character settings (set by the character's scene) ----
  std::int64_t num_air_movements = 2;
  bool lose_one_air_option_in_neutral = true;
  bool use_air_option_bar = false;
  std::int64_t air_option_bar_max = 100;
  std::int64_t air_option_bar = 0;
  std::string air_option_bar_name = "Air Options";
  bool enable_extra_aesthetic_hitstop = false;
  std::string character_portrait;  // resource paths; empty for none
  std::string character_portrait2;
  std::string player_info_scene;
  std::string player_extra_params_scene;
  // The character's own turn options, shown on the action panel's extra-options panel: a list of
  // widgets as a move's "data_options" declares them (sim/states/MoveOptions.h), each named by the
  // key of the action record's extra it gives. None: the character has no options of its own.
  engine::Variant extra_options;
  Fixed damage_taken_modifier = Fixed::one();
  Fixed knockback_taken_modifier = Fixed::one();
  Fixed di_modifier = Fixed::one();
  std::int64_t num_feints = 2;
  bool use_extra_color_1 = false;
  bool use_extra_color_2 = false;
  engine::Color extra_color_1{1.0, 0.0, 1.0, 1.0};
  engine::Color extra_color_2{1.0, 0.0, 1.0, 1.0};
  std::string border_portrait;
  std::string border_background;
  bool use_custom_unstyled_potrait_colors = false;
  engine::Color unstyled_portrait_extra_1{1.0, 0.0, 1.0, 1.0};
  engine::Color unstyled_portrait_extra_2{1.0, 0.0, 1.0, 1.0};
  // Character select sounds: presentation only.
  std::string select_sfx_1;
  std::string select_sfx_2;
  double select_sfx_1_delay_sec = 0.0;
  double select_sfx_2_delay_sec = 0.0;
  double select_sfx_1_vol_db = -10.0;
  double select_sfx_2_vol_db = -10.0;
  double select_sfx_1_base_pitch = 1.0;
  double select_sfx_2_base_pitch = 1.0;
  double select_sfx_1_pitch_variation = 0.1;
  double select_sfx_2_pitch_variation = 0.1;
  // Group headings for character authors; no behaviour.
  std::int64_t _c_NEW_MODDED_CHARACTERS_IMPORTANT = 0;
  std::int64_t _c_ENABLE_THIS_SETTING_IF_YOU_WANT_CONSISTENCY_WITH_THE_BASE_CAST = 0;
  std::int64_t _c_THANK_YOU = 0;
  std::int64_t _c_screen_border_and_char_select_art = 0;

  // ---- Match settings (only through apply_match_settings) ----
  bool di_enabled = true;
  bool prorated_di = true;
  bool turbo_mode = false;
  bool extremely_turbo_mode = false;
  bool infinite_resources = false;
  bool one_hit_ko = false;
  bool burst_enabled = true;
  bool always_perfect_parry = false;
  bool sadness_enabled = false;
  bool brace_enabled = false;
  Fixed global_damage_modifier = Fixed::one();
  Fixed global_hitstun_modifier = Fixed::one();
  Fixed global_hitstop_modifier = Fixed::one();
  Fixed min_di_scaling = Fixed::one();
  Fixed max_di_scaling = Fixed::from_int(6);
  std::int64_t di_combo_limit = 15;
  Fixed parry_combo_scaling = PARRY_COMBO_SCALING;
  Fixed burst_parry_combo_scaling = BURST_PARRY_COMBO_SCALING;

  // ---- Identity and links ----
  // The other fighter, by object name; empty until the match links the pair.
  std::string opponent_name;
  // Its obj_index when it was linked (-1: not yet registered), so the tick finds it without a name
  // lookup; the name stays the authority.
  std::int64_t opponent_index = -1;
  std::int64_t actions = 0;
  engine::Color color{1.0, 1.0, 1.0, 1.0};
  std::string stance = "Normal";
  // Interrupt category -> list of state names, built at init.
  engine::Unshared<engine::Dictionary> action_cancels;
  bool game_over = false;
  // Move name -> times it hit the opponent in the current combo.
  engine::Unshared<engine::Dictionary> combo_moves_used;

  // ---- Health and combo ----
  std::int64_t hp = 0;
  std::int64_t trail_hp = 1500;
  std::int64_t combo_damage = 0;
  std::int64_t combo_supers = 0;
  std::int64_t combo_proration = 0;
  std::int64_t visible_combo_count = 0;
  std::int64_t hitstun_decay_combo_count = 0;
  std::int64_t grounded_hits_taken = 0;
  std::int64_t wall_slams = 0;
  std::int64_t hitlag_applied = 0;
  std::int64_t buffered_global_hitlag = 0;
  bool combo_proration_set = false;
  bool combo_proration_ready = false;
  bool melee_attack_combo_scaling_applied = false;
  bool counterhit_this_turn = false;
  bool guard_broken_this_turn = false;
  bool guard_break_in_progress = false;
  bool touch_of_death = true;
  // This turn's steering input, -100..100 on each axis.
  FixedVec2 current_di;

  // ---- Super meter and burst ----
  std::int64_t super_meter = 0;
  std::int64_t supers_available = 0;
  std::int64_t burst_meter = 0;
  std::int64_t bursts_available = 0;
  std::int64_t super_meter_used_recently = 0;
  std::int64_t super_meter_grace_ticks = 0;
  bool burst_cancel_combo = false;
  bool gained_whiff_meter = false;

  // ---- Air options and feints ----
  std::int64_t air_movements_left = 0;
  bool used_air_dodge = false;
  bool block_used_air_movement = false;
  std::int64_t feints = 2;
  bool feinting = false;
  bool feinted_last = false;
  bool feint_parriable = false;

  // ---- Turn step ----
  std::string queued_action;
  engine::Unshared<engine::Variant> queued_data;
  engine::Unshared<engine::Variant> queued_extra;
  engine::Unshared<engine::Dictionary> buffered_input;
  engine::Unshared<engine::Dictionary> last_input;
  engine::Unshared<engine::Dictionary> previous_input;
  bool use_buffer_flag = false;
  bool used_buffer = false;
  bool was_my_turn = false;
  bool initiative = false;
  bool initiative_effect_flag = false;
  bool busy_interrupt = false;
  bool dummy_interruptable = false;
  bool reverse_state = false;
  bool moved_forward = false;
  bool buffer_moved_forward = false;
  bool moved_backward = false;
  bool buffer_moved_backward = false;
  bool any_available_actions = true;
  std::int64_t turn_frames = 0;
  std::int64_t lowest_tick = 0;

  // ---- Hits, blocks and parries ----
  bool hit_out_of_brace = false;
  bool braced_attack = false;
  bool brace_effect_applied_yet = false;
  bool got_parried = false;
  bool got_blocked = false;
  bool parried = false;
  bool parried_last_state = false;
  bool blocked_last_hit = false;
  bool blocked_last_turn = false;
  bool last_turn_block = false;
  bool has_block_advantage = false;
  bool in_blockstring = false;
  bool parry_combo = false;
  bool parried_burst_combo = false;
  bool clashing = false;
  bool has_hyper_armor = false;
  bool has_projectile_armor_flag = false;
  bool hit_during_armor = false;
  bool projectile_hit_cancelling = false;
  bool colliding_with_opponent = true;
  std::int64_t last_parry_tick = 0;
  std::int64_t blocked_hitbox_plus_frames = 0;
  std::int64_t last_block_advantage = 0;
  std::int64_t blockstun_ticks = 0;
  std::int64_t wakeup_throw_immunity_ticks = 0;
  std::vector<std::string> parried_hitboxes;
  std::int64_t parry_chip_divisor = PARRY_CHIP_DIVISOR;
  std::int64_t parry_chip_projectile_divisor = PARRY_CHIP_PROJECILE_DIVISOR;
  Fixed parry_knockback_divisor = PARRY_KNOCKBACK_DIVISOR;
  std::int64_t throw_pos_x = 16;
  std::int64_t throw_pos_y = -5;
  bool ghost_got_hit = false;
  std::int64_t ghost_blocked_melee_attack = -1;
  std::string ghost_wrong_block;
  bool ghost_projectile_parry = false;

  // ---- Sadness and nudges ----
  std::int64_t penalty = 0;
  std::int64_t penalty_ticks = 0;
  std::int64_t sadness_immunity_ticks = 0;
  bool had_sadness = false;
  FixedVec2 current_nudge;
  Fixed nudge_amount = Fixed::one();
  bool can_nudge = false;

  // ---- Motion bookkeeping ----
  FixedVec2 last_vel;
  FixedVec2 last_aerial_vel;
  bool touching_wall = false;
  bool clipping_wall = false;
  bool on_the_ground = false;

  // ---- Forfeit ----
  bool forfeit_flag = false;
  bool will_forfeit = false;
  std::int64_t forfeit_ticks = 0;

  // ---- Presentation state the view reads (never feeds a rule) ----
  engine::Unshared<engine::Variant> applied_style;
  bool is_color_active = false;
  bool is_aura_active = false;
  engine::Unshared<engine::Variant> is_style_active;  // nil until a style is applied, then a flag
  bool mael_effect = false;
  double mael_effect_t = 0.0;
  engine::Unshared<engine::Variant> style_extra_color_1;
  engine::Unshared<engine::Variant> style_extra_color_2;

  // ---- Ghost preview (written and read by the preview) ----
  engine::Unshared<engine::Variant> ghost_ready_tick;
  bool ghost_ready_set = false;
  bool ghost_was_in_air = false;
  bool ghost_reverse = false;

  // ---- Aura trigger trackers (for the style's auras; no rule reads them) ----
  static constexpr std::int64_t AURA_NEVER = -100000;
  std::int64_t style_aura_got_hit_tick = AURA_NEVER;
  std::int64_t style_aura_projectile_spawn_tick = AURA_NEVER;
  std::int64_t style_aura_projectiles_active_tick = AURA_NEVER;
  std::int64_t style_aura_combo_active_tick = AURA_NEVER;
  std::int64_t style_aura_being_comboed_tick = AURA_NEVER;
  std::int64_t style_aura_melee_attack_tick = AURA_NEVER;
  std::int64_t style_aura_burst_tick = AURA_NEVER;
  std::int64_t style_aura_perfect_parry_tick = AURA_NEVER;
  std::int64_t style_aura_install_super_tick = AURA_NEVER;
  std::int64_t style_aura_taunt_tick = AURA_NEVER;
  std::int64_t style_aura_parry_combo_tick = AURA_NEVER;
  std::int64_t style_aura_combo_started_tick = AURA_NEVER;
  std::int64_t style_aura_being_comboed_started_tick = AURA_NEVER;
  std::int64_t style_aura_melee_attack_started_tick = AURA_NEVER;
  std::int64_t style_aura_projectiles_first_active_tick = AURA_NEVER;
  std::int64_t style_aura_taunt_started_tick = AURA_NEVER;
  std::int64_t style_aura_parry_combo_started_tick = AURA_NEVER;
  bool was_taunting_for_aura = false;
  bool was_parry_combo_active_for_aura = false;
  bool was_combo_active_for_aura = false;
  bool was_being_comboed_for_aura = false;
  bool was_projectiles_active_for_aura = false;
  bool _aura_rising_edge_initialized = false;
  bool style_aura_manual_action_pending = false;
  bool style_aura_in_manual_state = false;

  InputState input_state;

  // ---- fighter presentation ----
  // Presentation only: written by the fighter, read by the view, never by a rule.
  FighterView view;
  PresentationSession presentation_session;
};

}  // namespace sim
