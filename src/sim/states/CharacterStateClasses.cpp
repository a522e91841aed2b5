/*
 * Binds the fields and methods of move states to names in the class registry, so that scenes and
 * callers working by name can reach them. The entry point at the end installs a judge for extra
 * options, checks the registry, then registers the value kinds, the CharacterState class and
 * UsableRequirement in that order. Each kind pairs a reader, which turns a Variant into a typed
 * value or refuses it with nullopt, with a writer for the way back. The helpers at the top are
 * those readers and writers, plus the text form of a category list.
 */
#include "sim/states/CharacterStateClasses.h"
#include "sim/RegistryHelpers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterState.h"

namespace sim {

namespace {

using CS = CharacterState;

// Listed in the order of the ActionType enumerators, so that index and value agree: "Super" sits
// at index 3 and ActionType::Super is 3. A new action type needs its name at the same position
// here, and the kind's description text below spells out the names and the range as well.
constexpr std::array<std::string_view, 6> ACTION_TYPE_NAMES = {"Movement", "Attack",  "Special",
                                                               "Super",    "Defense", "Hurt"};
// Follows the BusyInterrupt enumerators in the same way: "None" is index 2 and value 2.
constexpr std::array<std::string_view, 3> BUSY_INTERRUPT_NAMES = {"Normal", "Hurt", "None"};
// Follows the AirType enumerators: "Both" is index 2 and value 2.
constexpr std::array<std::string_view, 3> AIR_TYPE_NAMES = {"Grounded", "Aerial", "Both"};

// Enums are written out as their number and not as their name: AirType::Both becomes 2. The names
// are only an input form, so a setting given as "Both" reads back as 2.
template <typename E>
engine::Variant enum_to(const E& e) {
  return engine::Variant(static_cast<std::int64_t>(e));
}

// Reads a list all or nothing. An empty array gives an empty list, which is a valid value and
// differs from the nullopt that refuses the input.
std::optional<std::vector<std::int64_t>> int_list_from(const engine::Variant& v) {
  if (!v.is_array()) return std::nullopt;
  std::vector<std::int64_t> out;
  for (const engine::Variant& item : v.as_array()) {
    // One wrong item refuses the whole list: [4, 8, "x"] gives nullopt and not [4, 8], so a
    // setting is not applied in part.
    if (!item.is_int()) return std::nullopt;
    out.push_back(item.as_int());
  }
  return out;
}

// The counterpart of int_list_from: order and duplicates are kept, and an empty list becomes an
// empty array.
engine::Variant int_list_to(const std::vector<std::int64_t>& list) {
  engine::Array out;
  for (std::int64_t n : list) out.push_back(n);
  return out;
}

// Builds the text form of a category list, used by the getter of "interrupt_from": {"Wait",
// "Fall"} becomes "Wait\nFall", with no newline at the end. An empty list gives an empty text.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    // Tests the text built so far and not the position in the list, so empty names at the front
    // add no newline: {"", "Wait"} gives "Wait".
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

// Registers the value types that the properties type, busy_interrupt_type, air_type, data_options
// and interrupt_frames use. It runs before the class that declares those properties.
void register_kinds(engine::ClassRegistry& registry) {
  registry.add_kind<CS::ActionType>(
      "action type", "an action type (Movement, Attack, Special, Super, Defense, Hurt or 0 to 5)",
      [](const engine::Variant& v) { return enum_from<CS::ActionType>(v, ACTION_TYPE_NAMES); },
      enum_to<CS::ActionType>);
  registry.add_kind<CS::BusyInterrupt>(
      "busy interrupt", "a busy interrupt type (Normal, Hurt, None or 0 to 2)",
      [](const engine::Variant& v) { return enum_from<CS::BusyInterrupt>(v, BUSY_INTERRUPT_NAMES); },
      enum_to<CS::BusyInterrupt>);
  registry.add_kind<CS::AirType>(
      "air type", "an air type (Grounded, Aerial, Both or 0 to 2)",
      [](const engine::Variant& v) { return enum_from<CS::AirType>(v, AIR_TYPE_NAMES); },
      enum_to<CS::AirType>);
  registry.add_kind<MoveOptions>(
      "move options", "a list of data panel widgets ({\"name\", \"kind\", ...})",
      [](const engine::Variant& v) -> std::optional<MoveOptions> {
        // The nullopt returned below carries no reason, so the parser's error text is logged here,
        // where it is still at hand.
        std::string error;
        std::optional<MoveOptions> options = MoveOptions::from_variant(v, &error);
        if (!options) engine::log_error("CharacterState", error);
        return options;
      },
      [](const MoveOptions& options) { return options.to_variant(); });
  // A list of whole numbers is a general type that does not belong to move states, so another
  // layer may have registered it already. The kind is added only if the registry has no codec for
  // it yet, while the four kinds above are specific to this layer and are added without a check.
  if (!registry.codec<std::vector<std::int64_t>>()) {
    registry.add_kind<std::vector<std::int64_t>>("list of whole numbers", "a list of whole numbers",
                                                 int_list_from, int_list_to);
  }
}

// Declares CharacterState on top of ObjectState, which therefore has to be in the registry first.
// A new setting needs its field in CharacterStateFields and a line here, or it cannot be reached
// by name.
void register_character_state(engine::ClassRegistry& registry) {
  auto builder = registry.add_class<CS, ObjectState>("CharacterState");
  add_group_markers(builder, {"_c_Menu", "_c_Air_Data", "_c_Interrupt_Data", "_c_Interrupt_Categories",
                              "_c_Stances", "_c_Misc", "_c_Super"});
  // The strings are the names that scenes use, trailing underscores included, as in
  // "super_level_". Renaming a C++ member only means changing the pointer beside it, but changing
  // a string breaks the scenes that set it. Fields that hold a resource path go through
  // resource_property instead of property. The "interrupt_from" entry needs a getter and setter
  // pair because its field is a shared list and not a text: reading joins the names, writing
  // splits the text with get_categories.
  builder
      // Menu
      .property("title", &CS::title)
      .property("show_in_menu", &CS::show_in_menu)
      .property("type", &CS::type)
      .resource_property("data_ui_scene", &CS::data_ui_scene)
      .property("data_options", &CS::data_options)
      .resource_property("button_texture", &CS::button_texture)
      .property("flip_icon", &CS::flip_icon)
      .property("flip_with_facing", &CS::flip_with_facing)
      // Air data
      .property("air_type", &CS::air_type)
      .property("uses_air_movement", &CS::uses_air_movement)
      .property("ignore_air_option_use_in_combos", &CS::ignore_air_option_use_in_combos)
      .property("land_cancel", &CS::land_cancel)
      .property("landing_recovery", &CS::landing_recovery)
      .property("min_land_cancel_frame", &CS::min_land_cancel_frame)
      .property("land_cancel_state", &CS::land_cancel_state)
      // Interrupt data
      .property("iasa_at", &CS::iasa_at)
      .property("iasa_on_hit", &CS::iasa_on_hit)
      .property("iasa_on_hit_on_block", &CS::iasa_on_hit_on_block)
      .property("interrupt_frames", &CS::interrupt_frames)
      .property("throw_techable", &CS::throw_techable)
      .property("interruptible_on_opponent_turn", &CS::interruptible_on_opponent_turn)
      .property("update_facing_on_exit", &CS::update_facing_on_exit)
      .property("dynamic_iasa", &CS::dynamic_iasa)
      .property("backdash_iasa", &CS::backdash_iasa)
      .property("allow_framecheat", &CS::allow_framecheat)
      .property("next_state_on_hold", &CS::next_state_on_hold)
      .property("next_state_on_hold_on_opponent_turn", &CS::next_state_on_hold_on_opponent_turn)
      .property("combo_only", &CS::combo_only)
      .property("neutral_only", &CS::neutral_only)
      .property("end_feint", &CS::end_feint)
      .property("usable_from_whiff_cancel_if_possible", &CS::usable_from_whiff_cancel_if_possible)
      .property("count_projectile_hits", &CS::count_projectile_hits)
      .property("hold_restart", &CS::hold_restart)
      // Interrupt categories
      .property("busy_interrupt_type", &CS::busy_interrupt_type)
      .property("burst_cancellable", &CS::burst_cancellable)
      .property("burstable", &CS::burstable)
      .property("self_hit_cancellable", &CS::self_hit_cancellable)
      .property("self_interruptable", &CS::self_interruptable)
      .property("reversible", &CS::reversible)
      .property("instant_cancellable", &CS::instant_cancellable)
      .property("force_feintable", &CS::force_feintable)
      .property("can_feint_if_possible", &CS::can_feint_if_possible)
      .property("selectable", &CS::selectable)
      .property("interrupt_from_string", &CS::interrupt_from_string)
      .property("interrupt_into_string", &CS::interrupt_into_string)
      .property("hit_cancel_into_string", &CS::hit_cancel_into_string)
      .property("interrupt_exceptions_string", &CS::interrupt_exceptions_string)
      .property("hit_cancel_exceptions_string", &CS::hit_cancel_exceptions_string)
      // Stances
      .property("allowed_stances_string", &CS::allowed_stances_string)
      .property("change_stance_to", &CS::change_stance_to)
      // Misc
      .property("release_opponent_on_startup", &CS::release_opponent_on_startup)
      .property("release_opponent_on_exit", &CS::release_opponent_on_exit)
      .property("initiative_effect_flag", &CS::initiative_effect_flag)
      .property("initiative_startup_reduction_amount", &CS::initiative_startup_reduction_amount)
      .property("apply_pushback", &CS::apply_pushback)
      .property("beats_backdash", &CS::beats_backdash)
      .property("no_collision_start_frame", &CS::no_collision_start_frame)
      .property("no_collision_end_frame", &CS::no_collision_end_frame)
      .property("can_be_counterhit", &CS::can_be_counterhit)
      .property("tick_priority", &CS::tick_priority)
      .property("velocity_forward_meter_gain_multiplier", &CS::velocity_forward_meter_gain_multiplier)
      .property("whiff_meter_gain_multiplier", &CS::whiff_meter_gain_multiplier)
      .property("draw_cancel_on_block", &CS::draw_cancel_on_block)
      .property("draw_cancel_on_block_min_tick", &CS::draw_cancel_on_block_min_tick)
      .resource_property("initiative_effect", &CS::initiative_effect)
      // Super
      .property("super_level_", &CS::super_level_)
      .property("supers_used_", &CS::supers_used_)
      .property("super_freeze_ticks_", &CS::super_freeze_ticks_)
      .property("super_effect_", &CS::super_effect_)
      .property("scale_combo_meter_", &CS::scale_combo_meter_)
      .property("force_super_effect", &CS::force_super_effect)
      // Run-time fields that ghost copies and the fighter read by name
      .property("feinting", &CS::feinting)
      .property("feinted_last", &CS::feinted_last)
      .property("hit_yet", &CS::hit_yet)
      .property("hit_anything", &CS::hit_anything)
      .property("hit_fighter", &CS::hit_fighter)
      .property("started_in_air", &CS::started_in_air)
      .property("started_during_combo", &CS::started_during_combo)
      .property("is_hurt_state", &CS::is_hurt_state)
      .property("is_brace", &CS::is_brace)
      // The category list as a text of one name a line (the fighter files its states by it).
      .property<std::string>(
          "interrupt_from", [](const CS& s) { return join_lines(s.get_interrupt_from()); },
          [](CS& s, std::string text) { s.interrupt_from = CS::get_categories(text); })
      // Operations state data and the action panel may call by name.
      .method("is_usable", &CS::is_usable)
      .method("is_usable_with_grounded_check", &CS::is_usable_with_grounded_check)
      .method("allowed_in_stance", &CS::allowed_in_stance)
      .method("can_feint", &CS::can_feint)
      .method("get_ui_category", &CS::get_ui_category)
      .method("enable_interrupt", 0, 1, [](CS& s, const engine::Array& a) {
        // Only an explicit false turns the interrupt off: no argument gives true, and so does an
        // argument that is not a bool, such as 0. The empty test has to come first, since a[0]
        // exists only when an argument was passed.
        s.enable_interrupt(a.empty() || !a[0].is_bool() || a[0].as_bool());
      });
  // The shared frame 0 step has a name of its own, so a move that declares its own _frame_0, as
  // Dash does, does not hide it.
  add_frame_method(builder, 0, &CS::_frame_0_shared, true);
}

}  // namespace

// Installs the judge on every call, even one that returns early below. The rest runs once per
// registry.
void register_character_state_classes(engine::ClassRegistry& registry) {
  // The action check judges a fighter's declared extra options by the widget kinds of this layer.
  set_extra_options_judge(&MoveOptions::extra_fault);
  // CharacterState stands for the whole set: once register_kinds has started there is no early
  // return, so the kinds and UsableRequirement are registered in the same call.
  if (registry.find("CharacterState")) return;
  // Checked before anything is added, so a call made too early leaves the registry as it was and a
  // later call, made after ObjectState is registered, can still do the full work.
  if (!registry.find("ObjectState")) {
    engine::log_error("CharacterState", "the state classes must be registered before the move states");
    return;
  }
  register_kinds(registry);
  register_character_state(registry);
  // States keep pointers to their children of this class in usable_requirement_nodes, so it is
  // registered together with them.
  registry.add_class<UsableRequirement>("UsableRequirement")
      .method_property("method", &UsableRequirement::method, "Fighter")
      .property("args", &UsableRequirement::args)
      .property("inverse", &UsableRequirement::inverse);
}

}  // namespace sim
