/*
 * Publishes the hitbox classes to the engine's class registry, so that a hitbox setting can be
 * reached by name. register_hitbox_classes is the way in: it checks what is already registered,
 * adds the two enum kinds, then has register_hitbox add the base class before the classes derived
 * from it. The name tables at the top serve the readers of those kinds, and the limit below them
 * serves the one check made on a hitbox as a whole.
 */
#include "sim/hitbox/HitboxClasses.h"
#include "sim/RegistryHelpers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "sim/hitbox/BoxDraw.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/hitbox/SweptHitbox.h"
#include "sim/hitbox/ThrowBox.h"

namespace sim {

namespace {

// The order is part of the meaning: a name's position has to equal the number of its enumerator.
// Detect, the seventh name, stands for 6, the upper end of the range given in the kind's
// description. A new type must be added here at its own number.
constexpr std::array<std::string_view, 7> HITBOX_TYPE_NAMES = {
    "Normal", "Flip", "ThrowHit", "OffensiveBurst", "Burst", "NoHitstun", "Detect"};
// Ordered by number like the table above: High is 0, Mid 1 and Low 2.
constexpr std::array<std::string_view, 3> HIT_HEIGHT_NAMES = {"High", "Mid", "Low"};

// Bounds plus_frames on both sides, both ends included. The check's message spells the numbers
// out, so a change here has to be made there too.
constexpr std::int64_t PLUS_FRAMES_LIMIT = 1024;

// Adds the Hitbox class itself. It runs after both enum kinds are in the registry, because
// hitbox_type and hit_height are properties of those types, and before ThrowBox and SweptHitbox,
// which name Hitbox as their base.
void register_hitbox(engine::ClassRegistry& registry) {
  auto builder = registry.add_class<Hitbox, CollisionBox>("Hitbox");
  builder.property("activated", &Hitbox::activated);
  // These names are bound to no field of Hitbox. They follow the same nine sections, in the same
  // order, as the property chain below.
  add_group_markers(builder,
                    {"_c_Damage", "_c_Hit_Properties", "_c_Block_Properties", "_c_Grouping", "_c_Effects",
                     "_c_Sounds", "_c_Knockback", "_c_Knockback_Type", "_c_Frame_Data_and_Loops"});
  // The strings are what the outside refers to, so a C++ field can be renamed but its string
  // cannot without breaking the data that uses it. Run-time state such as host, facing and throw_
  // is not listed. damage_in_combo may be -1, which the hit record later replaces with damage.
  // activate is virtual, so calling it through this binding still reaches the override of a
  // derived box.
  builder
      // Damage
      .property("damage", &Hitbox::damage)
      .property("damage_in_combo", &Hitbox::damage_in_combo)
      .property("minimum_damage", &Hitbox::minimum_damage)
      .property("chip_damage_modifier", &Hitbox::chip_damage_modifier)
      // Hit properties
      .property("hitbox_type", &Hitbox::hitbox_type)
      .property("hitstun_ticks", &Hitbox::hitstun_ticks)
      .property("combo_hitstun_ticks", &Hitbox::combo_hitstun_ticks)
      .property("hitlag_ticks", &Hitbox::hitlag_ticks)
      .property("victim_hitlag", &Hitbox::victim_hitlag)
      .property("combo_victim_hitlag", &Hitbox::combo_victim_hitlag)
      .property("damage_proration", &Hitbox::damage_proration)
      .property("scale_combo", &Hitbox::scale_combo)
      .property("combo_scaling_amount", &Hitbox::combo_scaling_amount)
      .property("cancellable", &Hitbox::cancellable)
      .property("increment_combo", &Hitbox::increment_combo)
      .property("hits_otg", &Hitbox::hits_otg)
      .property("hits_vs_standing", &Hitbox::hits_vs_standing)
      .property("hits_vs_grounded", &Hitbox::hits_vs_grounded)
      .property("hits_vs_aerial", &Hitbox::hits_vs_aerial)
      .property("can_counter_hit", &Hitbox::can_counter_hit)
      .property("di_modifier", &Hitbox::di_modifier)
      .property("sdi_modifier", &Hitbox::sdi_modifier)
      .property("meter_gain_modifier", &Hitbox::meter_gain_modifier)
      .property("parry_meter_gain", &Hitbox::parry_meter_gain)
      .property("ignore_armor", &Hitbox::ignore_armor)
      .property("followup_state", &Hitbox::followup_state)
      .property("force_grounded", &Hitbox::force_grounded)
      .property("can_clash", &Hitbox::can_clash)
      .property("hits_vs_dizzy", &Hitbox::hits_vs_dizzy)
      .property("beats_grab", &Hitbox::beats_grab)
      .property("hits_projectiles", &Hitbox::hits_projectiles)
      .property("ignore_projectile_armor", &Hitbox::ignore_projectile_armor)
      .property("allowed_to_hit_own_team", &Hitbox::allowed_to_hit_own_team)
      // Block properties
      .property("guard_break", &Hitbox::guard_break)
      .property("guard_break_proration", &Hitbox::guard_break_proration)
      .property("block_punishable", &Hitbox::block_punishable)
      .property("parriable", &Hitbox::parriable)
      .property("block_cancel_allowed", &Hitbox::block_cancel_allowed)
      .property("plus_frames", &Hitbox::plus_frames)
      .property("hit_height", &Hitbox::hit_height)
      // Grouping
      .property("priority", &Hitbox::priority)
      .property("group", &Hitbox::group)
      // Effects
      .property("screenshake_amount", &Hitbox::screenshake_amount)
      .property("screenshake_frames", &Hitbox::screenshake_frames)
      .resource_property("hit_particle", &Hitbox::hit_particle)
      .property("replace_hit_particle", &Hitbox::replace_hit_particle)
      .property("camera_bump_dir", &Hitbox::camera_bump_dir)
      .resource_property("whiff_particle", &Hitbox::whiff_particle)
      .property("bump_on_whiff", &Hitbox::bump_on_whiff)
      .property("rumble", &Hitbox::rumble)
      // Sounds
      .property("whiff_sound", &Hitbox::whiff_sound)
      .property("hit_sound", &Hitbox::hit_sound)
      .property("hit_bass_sound", &Hitbox::hit_bass_sound)
      .property("whiff_sound_volume", &Hitbox::whiff_sound_volume)
      .property("hit_sound_volume", &Hitbox::hit_sound_volume)
      .property("bass_sound_volume", &Hitbox::bass_sound_volume)
      .property("bass_on_whiff", &Hitbox::bass_on_whiff)
      .property("override_same_sfx", &Hitbox::override_same_sfx)
      .property("override_same_wav", &Hitbox::override_same_wav)
      .property("sfx_pitch_variation", &Hitbox::sfx_pitch_variation)
      // Knockback
      .property("dir_x", &Hitbox::dir_x)
      .property("dir_y", &Hitbox::dir_y)
      .property("knockback", &Hitbox::knockback)
      .property("launch_reversible", &Hitbox::launch_reversible)
      .property("vacuum", &Hitbox::vacuum)
      .property("send_away_from_center", &Hitbox::send_away_from_center)
      .property("block_pushback_modifier", &Hitbox::block_pushback_modifier)
      .property("block_pushback_reversible", &Hitbox::block_pushback_reversible)
      .property("block_reverse_pushback_modifier", &Hitbox::block_reverse_pushback_modifier)
      .property("pushback_x", &Hitbox::pushback_x)
      // Knockback type
      .property("grounded_hit_state", &Hitbox::grounded_hit_state)
      .property("aerial_hit_state", &Hitbox::aerial_hit_state)
      .property("minimum_grounded_frames", &Hitbox::minimum_grounded_frames)
      .property("knockdown", &Hitbox::knockdown)
      .property("knockdown_extends_hitstun", &Hitbox::knockdown_extends_hitstun)
      .property("hard_knockdown", &Hitbox::hard_knockdown)
      .property("disable_collision", &Hitbox::disable_collision)
      .property("air_ground_bounce", &Hitbox::air_ground_bounce)
      .property("ground_bounce", &Hitbox::ground_bounce)
      .property("ground_bounce_knockback_modifier", &Hitbox::ground_bounce_knockback_modifier)
      .property("wall_slam", &Hitbox::wall_slam)
      // Frame data and loops
      .property("start_tick", &Hitbox::start_tick)
      .property("active_ticks", &Hitbox::active_ticks)
      .property("always_on", &Hitbox::always_on)
      .property("looping", &Hitbox::looping)
      .property("loop_active_ticks", &Hitbox::loop_active_ticks)
      .property("loop_inactive_ticks", &Hitbox::loop_inactive_ticks)
      .property("misc_data", &Hitbox::misc_data)
      // What moves may call on their hitboxes by name.
      .method("activate", &Hitbox::activate)
      .method("deactivate", &Hitbox::deactivate)
      .method("reset_hit_objects", &Hitbox::reset_hit_objects)
      .check([](const Hitbox& h) -> engine::Expected<void> {
        // Both limits are allowed: 1024 and -1024 pass, 1025 and -1025 are refused.
        if (h.plus_frames < -PLUS_FRAMES_LIMIT || h.plus_frames > PLUS_FRAMES_LIMIT) {
          return engine::fail("property \"plus_frames\": expected a whole number from -1024 to 1024, got " +
                              std::to_string(h.plus_frames));
        }
        // An empty result means the hitbox passed.
        return {};
      });
}

}  // namespace

// Either registers the whole set or leaves the registry untouched: both early returns come before
// the first add.
void register_hitbox_classes(engine::ClassRegistry& registry) {
  // Hitbox stands for the whole set, since one call adds everything together. Without this return
  // a second call would add the same kinds and classes again.
  if (registry.find("Hitbox")) return;
  // Hitbox is added with CollisionBox as its base, so that class has to be known by now. As
  // nothing has been added yet, a later call made in the right order still succeeds.
  if (!registry.find("CollisionBox")) {
    engine::log_error("Hitbox", "the object classes must be registered before the hitbox classes");
    return;
  }
  // Reading and writing are not symmetric: a name or a number is accepted, but the value is always
  // given back as a number. "Detect" goes in and 6 comes out.
  registry.add_kind<HitboxType>(
      "hitbox type",
      "a hitbox type (Normal, Flip, ThrowHit, OffensiveBurst, Burst, NoHitstun, Detect or 0 to 6)",
      [](const engine::Variant& v) { return enum_from<HitboxType>(v, HITBOX_TYPE_NAMES); },
      [](const HitboxType& t) { return engine::Variant(static_cast<std::int64_t>(t)); });
  // Works like the kind above, so "Low" is given back as 2.
  registry.add_kind<HitHeight>(
      "hit height", "a hit height (High, Mid, Low or 0 to 2)",
      [](const engine::Variant& v) { return enum_from<HitHeight>(v, HIT_HEIGHT_NAMES); },
      [](const HitHeight& h) { return engine::Variant(static_cast<std::int64_t>(h)); });
  register_hitbox(registry);
  // Only throw_state is new here; the other settings are those of the base, which must therefore
  // already be registered.
  registry.add_class<ThrowBox, Hitbox>("ThrowBox").property("throw_state", &ThrowBox::throw_state);
  auto swept = registry.add_class<SweptHitbox, Hitbox>("SweptHitbox");
  // A marker written out by hand: it reads as 0 and drops whatever is written to it, so data that
  // sets it changes nothing in the box.
  swept.property<std::int64_t>(
      "_c_Raycast", [](const SweptHitbox&) { return std::int64_t{0}; }, [](SweptHitbox&, std::int64_t) {});
  swept.property("to_x", &SweptHitbox::to_x).property("to_y", &SweptHitbox::to_y);
  // Registered without a base or properties, so it does not depend on the order of the classes
  // above.
  registry.add_class<BoxDraw>("BoxDraw");
}

}  // namespace sim
