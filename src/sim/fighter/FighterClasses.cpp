/*
 * Binds the Fighter class and its hooks class to string names in the engine's class registry, so
 * that data can reach C++ fields and operations without compiling against them.
 * register_fighter_classes checks what is already registered, then adds FighterHooks and hands
 * over to register_fighter, which builds one long chain of name-to-member bindings. Most
 * operations bind a member function directly. The few whose arguments need checking or converting
 * go through small lambdas, which lean on amount_arg and named_state. Bad arguments that these two
 * helpers find are logged under "Fighter" and never thrown as errors.
 */
#include "sim/fighter/FighterClasses.h"

#include <optional>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "sim/SimClasses.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterHooks.h"

namespace sim {

namespace {

using engine::Array;
using engine::Variant;

// An optional whole-number amount: nothing for nil, the number for an int; anything else is an
// authoring fault, reported and treated as nothing.
std::optional<std::int64_t> amount_arg(const Array& args, std::size_t i, const char* what) {
  // The size test has to come first, because the index may lie past the end: gain_burst_meter
  // accepts zero arguments and still asks for argument 0 here. A missing argument and an explicit
  // nil therefore give the same result, an empty optional.
  if (i >= args.size() || args[i].is_nil()) return std::nullopt;
  // An explicit 0 comes back as a present value, which the receiving method can tell apart from
  // nothing. There is no range check, so a negative number passes through unchanged.
  if (args[i].is_int()) return args[i].as_int();
  // The std::string wrapper is required, since two C string pointers cannot be joined with +. The
  // caller passes its own script-facing name as the prefix, so the log line shows which call in
  // the data has to be corrected.
  engine::log_error("Fighter",
                    std::string(what) + " takes a whole number, got " + args[i].to_display_string());
  // The fault does not stop the caller. gain_burst_meter given the text "5" logs one line and then
  // runs exactly as if it had been given nil.
  return std::nullopt;
}

// The state named by argument i; logged when there is none.
StateInterface* named_state(const Fighter& fighter, const Array& args, std::size_t i) {
  // Index i is read without a size check, so the caller must have registered enough required
  // arguments: one for on_state_interruptable, which reads index 0, and two for
  // on_state_hit_cancellable, which reads index 1. The string test guards as_string, so an
  // argument of another kind becomes a null state and is not converted to a name.
  StateInterface* state = args[i].is_string() ? fighter.get_state(args[i].as_string()) : nullptr;
  // Two failures meet in this one test, an argument that is not a string and a name the fighter
  // has no state for. Both get the same message.
  if (!state) {
    // The display form is used because the argument may not be a string at all; a number passed by
    // mistake still shows up in the message. The fighter's obj_name tells which of the fighters in
    // a match was addressed.
    engine::log_error("Fighter", "no state " + args[i].to_display_string() + " of " + fighter.obj_name);
  }
  // Null is a normal result here and has already been logged, so a caller has to test the pointer
  // but need not report it again.
  return state;
}

// Adds every binding of the Fighter class and has no guard of its own; it relies on
// register_fighter_classes to call it only while "Fighter" is absent. The quoted names are the
// contract with scenes, mods and state data. Renaming a C++ member only needs its pointer changed
// here, while changing a quoted name breaks the data that uses it. A new field that data should be
// able to set needs its own line in this chain.
void register_fighter(engine::ClassRegistry& registry) {
  // BaseObj is named as the base class, which is why register_fighter_classes makes sure that
  // class is registered before this line runs.
  auto fighter = registry.add_class<Fighter, BaseObj>("Fighter");
  // This helper and the next receive the same class builder that the chain below continues on, so
  // their bindings land on the one Fighter class. A name added there should not be used again
  // below.
  register_fighter_resource_methods(fighter);
  register_fighter_grab_methods(fighter);
  // Three kinds of binding follow. A property ties a name to a plain field, and a
  // resource_property does so for the portraits, scenes and sounds. A method ties a name either to
  // a member function or to a lambda with its least and greatest argument count. The lambda form
  // is used where a member function's parameters cannot be taken straight from the argument list:
  // optional amounts, Fixed values given as text, states given by name, and trailing arguments
  // that may be left out.
  fighter
      // ---- Class values and per-character settings ----
      .property("MAX_HEALTH", &Fighter::MAX_HEALTH)
      .property("HOLD_RESTARTS", &Fighter::HOLD_RESTARTS)
      .property("HOLD_FORCE_STATES", &Fighter::HOLD_FORCE_STATES)
      .property("num_air_movements", &Fighter::num_air_movements)
      .property("lose_one_air_option_in_neutral", &Fighter::lose_one_air_option_in_neutral)
      .property("use_air_option_bar", &Fighter::use_air_option_bar)
      .property("air_option_bar_max", &Fighter::air_option_bar_max)
      .property("air_option_bar", &Fighter::air_option_bar)
      .property("air_option_bar_name", &Fighter::air_option_bar_name)
      .property("enable_extra_aesthetic_hitstop", &Fighter::enable_extra_aesthetic_hitstop)
      .resource_property("character_portrait", &Fighter::character_portrait)
      .resource_property("character_portrait2", &Fighter::character_portrait2)
      .resource_property("player_info_scene", &Fighter::player_info_scene)
      .resource_property("player_extra_params_scene", &Fighter::player_extra_params_scene)
      .property("extra_options", &Fighter::extra_options)
      .property("damage_taken_modifier", &Fighter::damage_taken_modifier)
      .property("knockback_taken_modifier", &Fighter::knockback_taken_modifier)
      .property("di_modifier", &Fighter::di_modifier)
      .property("num_feints", &Fighter::num_feints)
      .property("use_extra_color_1", &Fighter::use_extra_color_1)
      .property("use_extra_color_2", &Fighter::use_extra_color_2)
      .property("extra_color_1", &Fighter::extra_color_1)
      .property("extra_color_2", &Fighter::extra_color_2)
      .resource_property("border_portrait", &Fighter::border_portrait)
      .resource_property("border_background", &Fighter::border_background)
      .property("use_custom_unstyled_potrait_colors", &Fighter::use_custom_unstyled_potrait_colors)
      .property("unstyled_portrait_extra_1", &Fighter::unstyled_portrait_extra_1)
      .property("unstyled_portrait_extra_2", &Fighter::unstyled_portrait_extra_2)
      .resource_property("select_sfx_1", &Fighter::select_sfx_1)
      .resource_property("select_sfx_2", &Fighter::select_sfx_2)
      .property("select_sfx_1_delay_sec", &Fighter::select_sfx_1_delay_sec)
      .property("select_sfx_2_delay_sec", &Fighter::select_sfx_2_delay_sec)
      .property("select_sfx_1_vol_db", &Fighter::select_sfx_1_vol_db)
      .property("select_sfx_2_vol_db", &Fighter::select_sfx_2_vol_db)
      .property("select_sfx_1_base_pitch", &Fighter::select_sfx_1_base_pitch)
      .property("select_sfx_2_base_pitch", &Fighter::select_sfx_2_base_pitch)
      .property("select_sfx_1_pitch_variation", &Fighter::select_sfx_1_pitch_variation)
      .property("select_sfx_2_pitch_variation", &Fighter::select_sfx_2_pitch_variation)
      .property("_c_NEW_MODDED_CHARACTERS_IMPORTANT", &Fighter::_c_NEW_MODDED_CHARACTERS_IMPORTANT)
      .property("_c_ENABLE_THIS_SETTING_IF_YOU_WANT_CONSISTENCY_WITH_THE_BASE_CAST",
                &Fighter::_c_ENABLE_THIS_SETTING_IF_YOU_WANT_CONSISTENCY_WITH_THE_BASE_CAST)
      .property("_c_THANK_YOU", &Fighter::_c_THANK_YOU)
      .property("_c_screen_border_and_char_select_art", &Fighter::_c_screen_border_and_char_select_art)
      // ---- Match settings ----
      .property("di_enabled", &Fighter::di_enabled)
      .property("prorated_di", &Fighter::prorated_di)
      .property("turbo_mode", &Fighter::turbo_mode)
      .property("extremely_turbo_mode", &Fighter::extremely_turbo_mode)
      .property("infinite_resources", &Fighter::infinite_resources)
      .property("one_hit_ko", &Fighter::one_hit_ko)
      .property("burst_enabled", &Fighter::burst_enabled)
      .property("always_perfect_parry", &Fighter::always_perfect_parry)
      .property("sadness_enabled", &Fighter::sadness_enabled)
      .property("brace_enabled", &Fighter::brace_enabled)
      .property("global_damage_modifier", &Fighter::global_damage_modifier)
      .property("global_hitstun_modifier", &Fighter::global_hitstun_modifier)
      .property("global_hitstop_modifier", &Fighter::global_hitstop_modifier)
      .property("min_di_scaling", &Fighter::min_di_scaling)
      .property("max_di_scaling", &Fighter::max_di_scaling)
      .property("di_combo_limit", &Fighter::di_combo_limit)
      .property("parry_combo_scaling", &Fighter::parry_combo_scaling)
      .property("burst_parry_combo_scaling", &Fighter::burst_parry_combo_scaling)
      // ---- Identity, health and combo ----
      .property("actions", &Fighter::actions)
      .property("color", &Fighter::color)
      .property("stance", &Fighter::stance)
      .property("action_cancels", &Fighter::action_cancels)
      .property("game_over", &Fighter::game_over)
      .property("combo_moves_used", &Fighter::combo_moves_used)
      .property("hp", &Fighter::hp)
      .property("trail_hp", &Fighter::trail_hp)
      .property("combo_damage", &Fighter::combo_damage)
      .property("combo_supers", &Fighter::combo_supers)
      .property("combo_proration", &Fighter::combo_proration)
      .property("visible_combo_count", &Fighter::visible_combo_count)
      .property("hitstun_decay_combo_count", &Fighter::hitstun_decay_combo_count)
      .property("grounded_hits_taken", &Fighter::grounded_hits_taken)
      .property("wall_slams", &Fighter::wall_slams)
      .property("hitlag_applied", &Fighter::hitlag_applied)
      .property("buffered_global_hitlag", &Fighter::buffered_global_hitlag)
      .property("combo_proration_set", &Fighter::combo_proration_set)
      .property("combo_proration_ready", &Fighter::combo_proration_ready)
      .property("melee_attack_combo_scaling_applied", &Fighter::melee_attack_combo_scaling_applied)
      .property("counterhit_this_turn", &Fighter::counterhit_this_turn)
      .property("guard_broken_this_turn", &Fighter::guard_broken_this_turn)
      .property("guard_break_in_progress", &Fighter::guard_break_in_progress)
      .property("touch_of_death", &Fighter::touch_of_death)
      .property("current_di", &Fighter::current_di)
      // ---- Resources ----
      .property("super_meter", &Fighter::super_meter)
      .property("supers_available", &Fighter::supers_available)
      .property("burst_meter", &Fighter::burst_meter)
      .property("bursts_available", &Fighter::bursts_available)
      .property("super_meter_used_recently", &Fighter::super_meter_used_recently)
      .property("super_meter_grace_ticks", &Fighter::super_meter_grace_ticks)
      .property("burst_cancel_combo", &Fighter::burst_cancel_combo)
      .property("gained_whiff_meter", &Fighter::gained_whiff_meter)
      .property("air_movements_left", &Fighter::air_movements_left)
      .property("used_air_dodge", &Fighter::used_air_dodge)
      .property("block_used_air_movement", &Fighter::block_used_air_movement)
      .property("feints", &Fighter::feints)
      .property("feinting", &Fighter::feinting)
      .property("feinted_last", &Fighter::feinted_last)
      .property("feint_parriable", &Fighter::feint_parriable)
      // ---- Turn step ----
      .property("queued_action", &Fighter::queued_action)
      .property("queued_data", &Fighter::queued_data)
      .property("queued_extra", &Fighter::queued_extra)
      .property("buffered_input", &Fighter::buffered_input)
      .property("last_input", &Fighter::last_input)
      .property("previous_input", &Fighter::previous_input)
      .property("use_buffer_flag", &Fighter::use_buffer_flag)
      .property("used_buffer", &Fighter::used_buffer)
      .property("was_my_turn", &Fighter::was_my_turn)
      .property("initiative", &Fighter::initiative)
      .property("initiative_effect_flag", &Fighter::initiative_effect_flag)
      .property("busy_interrupt", &Fighter::busy_interrupt)
      .property("dummy_interruptable", &Fighter::dummy_interruptable)
      .property("reverse_state", &Fighter::reverse_state)
      .property("moved_forward", &Fighter::moved_forward)
      .property("buffer_moved_forward", &Fighter::buffer_moved_forward)
      .property("moved_backward", &Fighter::moved_backward)
      .property("buffer_moved_backward", &Fighter::buffer_moved_backward)
      .property("any_available_actions", &Fighter::any_available_actions)
      .property("turn_frames", &Fighter::turn_frames)
      .property("lowest_tick", &Fighter::lowest_tick)
      // ---- Hits, blocks and parries ----
      .property("hit_out_of_brace", &Fighter::hit_out_of_brace)
      .property("braced_attack", &Fighter::braced_attack)
      .property("brace_effect_applied_yet", &Fighter::brace_effect_applied_yet)
      .property("got_parried", &Fighter::got_parried)
      .property("got_blocked", &Fighter::got_blocked)
      .property("parried", &Fighter::parried)
      .property("parried_last_state", &Fighter::parried_last_state)
      .property("blocked_last_hit", &Fighter::blocked_last_hit)
      .property("blocked_last_turn", &Fighter::blocked_last_turn)
      .property("last_turn_block", &Fighter::last_turn_block)
      .property("has_block_advantage", &Fighter::has_block_advantage)
      .property("in_blockstring", &Fighter::in_blockstring)
      .property("parry_combo", &Fighter::parry_combo)
      .property("parried_burst_combo", &Fighter::parried_burst_combo)
      .property("clashing", &Fighter::clashing)
      .property("has_hyper_armor", &Fighter::has_hyper_armor)
      .property("has_projectile_armor_flag", &Fighter::has_projectile_armor_flag)
      .property("hit_during_armor", &Fighter::hit_during_armor)
      .property("projectile_hit_cancelling", &Fighter::projectile_hit_cancelling)
      .property("colliding_with_opponent", &Fighter::colliding_with_opponent)
      .property("last_parry_tick", &Fighter::last_parry_tick)
      .property("blocked_hitbox_plus_frames", &Fighter::blocked_hitbox_plus_frames)
      .property("last_block_advantage", &Fighter::last_block_advantage)
      .property("blockstun_ticks", &Fighter::blockstun_ticks)
      .property("wakeup_throw_immunity_ticks", &Fighter::wakeup_throw_immunity_ticks)
      .property("parried_hitboxes", &Fighter::parried_hitboxes)
      .property("parry_chip_divisor", &Fighter::parry_chip_divisor)
      .property("parry_chip_projectile_divisor", &Fighter::parry_chip_projectile_divisor)
      .property("parry_knockback_divisor", &Fighter::parry_knockback_divisor)
      .property("throw_pos_x", &Fighter::throw_pos_x)
      .property("throw_pos_y", &Fighter::throw_pos_y)
      .property("ghost_got_hit", &Fighter::ghost_got_hit)
      .property("ghost_blocked_melee_attack", &Fighter::ghost_blocked_melee_attack)
      .property("ghost_wrong_block", &Fighter::ghost_wrong_block)
      .property("ghost_projectile_parry", &Fighter::ghost_projectile_parry)
      // ---- Sadness, nudges, motion, forfeit ----
      .property("penalty", &Fighter::penalty)
      .property("penalty_ticks", &Fighter::penalty_ticks)
      .property("sadness_immunity_ticks", &Fighter::sadness_immunity_ticks)
      .property("had_sadness", &Fighter::had_sadness)
      .property("current_nudge", &Fighter::current_nudge)
      .property("nudge_amount", &Fighter::nudge_amount)
      .property("can_nudge", &Fighter::can_nudge)
      .property("last_vel", &Fighter::last_vel)
      .property("last_aerial_vel", &Fighter::last_aerial_vel)
      .property("touching_wall", &Fighter::touching_wall)
      .property("clipping_wall", &Fighter::clipping_wall)
      .property("on_the_ground", &Fighter::on_the_ground)
      .property("forfeit_flag", &Fighter::forfeit_flag)
      .property("will_forfeit", &Fighter::will_forfeit)
      .property("forfeit_ticks", &Fighter::forfeit_ticks)
      // ---- Presentation and ghost preview ----
      .property("applied_style", &Fighter::applied_style)
      .property("is_color_active", &Fighter::is_color_active)
      .property("is_aura_active", &Fighter::is_aura_active)
      .property("is_style_active", &Fighter::is_style_active)
      .property("mael_effect", &Fighter::mael_effect)
      .property("mael_effect_t", &Fighter::mael_effect_t)
      .property("style_extra_color_1", &Fighter::style_extra_color_1)
      .property("style_extra_color_2", &Fighter::style_extra_color_2)
      .property("ghost_ready_tick", &Fighter::ghost_ready_tick)
      .property("ghost_ready_set", &Fighter::ghost_ready_set)
      .property("ghost_was_in_air", &Fighter::ghost_was_in_air)
      .property("ghost_reverse", &Fighter::ghost_reverse)
      // ---- Aura trackers ----
      .property("style_aura_got_hit_tick", &Fighter::style_aura_got_hit_tick)
      .property("style_aura_projectile_spawn_tick", &Fighter::style_aura_projectile_spawn_tick)
      .property("style_aura_projectiles_active_tick", &Fighter::style_aura_projectiles_active_tick)
      .property("style_aura_combo_active_tick", &Fighter::style_aura_combo_active_tick)
      .property("style_aura_being_comboed_tick", &Fighter::style_aura_being_comboed_tick)
      .property("style_aura_melee_attack_tick", &Fighter::style_aura_melee_attack_tick)
      .property("style_aura_burst_tick", &Fighter::style_aura_burst_tick)
      .property("style_aura_perfect_parry_tick", &Fighter::style_aura_perfect_parry_tick)
      .property("style_aura_install_super_tick", &Fighter::style_aura_install_super_tick)
      .property("style_aura_taunt_tick", &Fighter::style_aura_taunt_tick)
      .property("style_aura_parry_combo_tick", &Fighter::style_aura_parry_combo_tick)
      .property("style_aura_combo_started_tick", &Fighter::style_aura_combo_started_tick)
      .property("style_aura_being_comboed_started_tick", &Fighter::style_aura_being_comboed_started_tick)
      .property("style_aura_melee_attack_started_tick", &Fighter::style_aura_melee_attack_started_tick)
      .property("style_aura_projectiles_first_active_tick",
                &Fighter::style_aura_projectiles_first_active_tick)
      .property("style_aura_taunt_started_tick", &Fighter::style_aura_taunt_started_tick)
      .property("style_aura_parry_combo_started_tick", &Fighter::style_aura_parry_combo_started_tick)
      .property("was_taunting_for_aura", &Fighter::was_taunting_for_aura)
      .property("was_parry_combo_active_for_aura", &Fighter::was_parry_combo_active_for_aura)
      .property("was_combo_active_for_aura", &Fighter::was_combo_active_for_aura)
      .property("was_being_comboed_for_aura", &Fighter::was_being_comboed_for_aura)
      .property("was_projectiles_active_for_aura", &Fighter::was_projectiles_active_for_aura)
      .property("_aura_rising_edge_initialized", &Fighter::_aura_rising_edge_initialized)
      .property("style_aura_manual_action_pending", &Fighter::style_aura_manual_action_pending)
      .property("style_aura_in_manual_state", &Fighter::style_aura_in_manual_state)
      // ---- Operations state data may call by name ----
      .method("gain_super_meter", 1, 2,
              [](Fighter& f, const Array& a) {
                // One is what a call without a second argument passes on. The optional lets text
                // that does not parse and a value of the wrong kind end in the same empty state,
                // which is tested once below.
                std::optional<Fixed> stale = Fixed::one();
                // The second argument is optional by the declared count of 1 to 2, so its index
                // may be read only after this test.
                if (a.size() > 1) {
                  // Text such as "0.5" carries a decimal into Fixed without going through a
                  // floating-point number, and a whole number such as 2 converts directly. Every
                  // other kind is refused, nil included, so passing nil here is not the same as
                  // leaving the argument out. The explicit optional around from_int gives the
                  // inner choice a type it can share with nullopt.
                  stale = a[1].is_string() ? Fixed::parse(a[1].as_string())
                          : a[1].is_int()  ? std::optional<Fixed>(Fixed::from_int(a[1].as_int()))
                                           : std::nullopt;
                }
                // A bad stale amount cancels the whole call, which is stricter than the handling
                // of the first argument, where a bad value only turns into nothing.
                if (!stale) {
                  // Reading a[1] here is within bounds: the value starts as one, so it can be
                  // empty only if the branch for a second argument has run.
                  engine::log_error("Fighter", "gain_super_meter takes a decimal stale amount, got " +
                                                   a[1].to_display_string());
                  // Returning before amount_arg is reached leaves the meter untouched and keeps
                  // the log to one line, even when the first argument is wrong as well.
                  return;
                }
                // The check above guarantees that stale holds a value here. An empty amount is
                // handed on as it is, with no number put in its place, so the meaning of "no
                // amount" is decided by Fighter::gain_super_meter alone.
                f.gain_super_meter(amount_arg(a, 0, "gain_super_meter"), *stale);
              })
      .method("gain_super_meter_raw", &Fighter::gain_super_meter_raw)
      .method("use_super_bar", &Fighter::use_super_bar)
      .method("use_super_meter", &Fighter::use_super_meter)
      .method("drain_super_meter", &Fighter::drain_super_meter)
      .method("has_super_meter", &Fighter::has_super_meter)
      .method("get_total_super_meter", &Fighter::get_total_super_meter)
      .method("start_super", &Fighter::start_super)
      .method("super_effect", &Fighter::super_effect)
      .method("ex_effect", &Fighter::ex_effect)
      .method("gain_burst_meter", 0, 1,
              [](Fighter& f, const Array& a) { f.gain_burst_meter(amount_arg(a, 0, "gain_burst_meter")); })
      .method("gain_burst", &Fighter::gain_burst)
      .method("use_burst", &Fighter::use_burst)
      .method("use_burst_meter", &Fighter::use_burst_meter)
      .method("use_air_movement", &Fighter::use_air_movement)
      .method("refresh_air_movements", &Fighter::refresh_air_movements)
      .method("gain_air_option_bar", &Fighter::gain_air_option_bar)
      .method("drain_air_option_bar", &Fighter::drain_air_option_bar)
      .method("consume_feint", &Fighter::consume_feint)
      .method("refresh_feints", &Fighter::refresh_feints)
      .method("gain_free_cancel", &Fighter::gain_free_cancel)
      .method("projectile_free_cancel", &Fighter::projectile_free_cancel)
      .method("change_stance_to", &Fighter::change_stance_to)
      .method("update_facing", &Fighter::update_facing)
      .method("landing_effect", &Fighter::landing_effect)
      // The move states' signals arrive with the state's name.
      .method("on_state_interruptable", 1, 1,
              [](Fighter& f, const Array& a) {
                // The handler takes a reference, so a null state has to be stopped here. After an
                // unknown name the signal is dropped, with named_state's log line as the only
                // trace.
                if (StateInterface* state = named_state(f, a, 0)) f.on_state_interruptable(*state);
              })
      .method("on_state_hit_cancellable", 2, 2,
              [](Fighter& f, const Array& a) {
                // The flag comes first in this signal and the state's name second, hence index 1.
                // The lookup runs before the flag is examined, so an unknown name is logged
                // whatever the flag holds.
                StateInterface* state = named_state(f, a, 1);
                // Only a real bool is accepted; a whole number 1 is not read as true. A flag of
                // another kind drops the signal without a log line.
                if (state && a[0].is_bool()) f.on_state_hit_cancellable(a[0].as_bool(), *state);
              })
      .method("load_last_input_into_buffer", &Fighter::load_last_input_into_buffer)
      .method("use_buffer", &Fighter::use_buffer)
      .method("clear_buffer", &Fighter::clear_buffer)
      .method("check_initiative", &Fighter::check_initiative)
      .method("was_moving_forward", &Fighter::was_moving_forward)
      .method("was_moving_backward", &Fighter::was_moving_backward)
      .method("reset_combo", &Fighter::reset_combo)
      .method("stack_move_in_combo", &Fighter::stack_move_in_combo)
      .method("_arm_prorated_di", &Fighter::_arm_prorated_di)
      .method("take_damage", 1, 2, [](Fighter& f, const Array& a) {
        // Index 0 can be read at once because one argument is required, while index 1 needs the
        // size test first. A minimum that is present but nil counts as a wrong kind and rejects
        // the call; to use the default it has to be left out.
        if (!a[0].is_int() || (a.size() > 1 && !a[1].is_int())) {
          // One message serves both arguments and does not show the offending value, so the
          // caller's data has to be checked for each of them.
          engine::log_error("Fighter", "take_damage takes whole numbers for damage and minimum");
          // The call is refused as a whole: a valid damage amount is not applied when the minimum
          // is wrong.
          return;
        }
        // A missing minimum becomes 0, which has no effect, because take_damage has already raised
        // the scaled damage to at least 1 when it compares the two. A call with 40 alone thus runs
        // as damage 40, minimum 0. The remaining parameters, such as self_hit and armor_block,
        // cannot be set by name.
        f.take_damage(a[0].as_int(), a.size() > 1 ? a[1].as_int() : 0);
      });
}

}  // namespace

// The only function here that other files can call. It works out what is left to do from the
// registry itself and keeps no flag of its own, so each separate registry gets its own full set of
// classes.
void register_fighter_classes(engine::ClassRegistry& registry) {
  // BaseObj stands in for the whole set of simulation classes: if it is found, the rest are taken
  // to be there too. This has to run before the two additions below, which build on classes from
  // that set.
  if (!registry.find("BaseObj")) register_sim_classes(registry);
  // Fighter is the last class added, so finding it means an earlier run of this function got past
  // FighterHooks as well. One test therefore covers both classes.
  if (registry.find("Fighter")) return;
  // Kept behind the guard above together with Fighter, so a repeated call does not add the hooks
  // class a second time.
  registry.add_class<FighterHooks, ObjHooks>("FighterHooks");
  register_fighter(registry);
}

}  // namespace sim
