/*
 * Fills the engine's class registry with the state classes, tying the names that scenes use to C++
 * members. register_state_classes is the entry point: it adds StateInterface, hands the long
 * ObjectState list to register_object_state, and then adds the hurtbox classes, HostCommand and
 * FrameSprite. Single values arrive through member pointers or setter lambdas, while rules about a
 * finished object sit in check callbacks that return an Expected, so a bad setting becomes a
 * message naming the property. Nothing is kept here between calls; the results live in the
 * registry passed in.
 */
#include "sim/state/StateClasses.h"
#include "sim/RegistryHelpers.h"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ClassRegistry.h"
#include "sim/hurtbox/HurtboxClasses.h"
#include "sim/object/FrameSprite.h"
#include "sim/object/StateInterface.h"
#include "sim/object/StateMachine.h"
#include "sim/state/HostCommand.h"
#include "sim/state/ObjectState.h"

namespace sim {

namespace {

// Run-time fields such as current_tick and max_tick, and box flags found at set-up such as
// has_hitboxes, are not in this list, so this entry gives a scene no way to set them. A new scene
// setting needs a line here as well as its field.
void register_object_state(engine::ClassRegistry& registry) {
  // StateInterface is declared as the base; register_state_classes has already added it by the
  // time this runs.
  auto builder = registry.add_class<ObjectState, StateInterface>("ObjectState");
  // The markers are bare names without a member pointer, unlike the properties below, so no value
  // of the state stands behind them here.
  add_group_markers(builder, {"_c_Physics", "_c_Custom_Physics", "_c_Animation_and_Length", "_c_Static_Force",
                              "_c_Enter_Static_Force", "_c_Particles", "_c_Screenshake", "_c_TimedParticles",
                              "_c_Sfx", "_c_Projectiles", "_c_Other", "_c_Flip", "_c_Meta", "_c_Auto"});
  // The text is the name a scene writes and the pointer is where the value lands. A member can
  // therefore be renamed freely, but a changed text no longer matches the scenes that use it. A
  // property that a scene leaves out keeps the member's initial value, for instance 15 for
  // custom_max_air_speed. The three scene paths go through resource_property instead of property.
  builder
      // Physics
      .property("apply_forces", &ObjectState::apply_forces)
      .property("apply_fric", &ObjectState::apply_fric)
      .property("apply_grav", &ObjectState::apply_grav)
      .property("reset_momentum", &ObjectState::reset_momentum)
      .property("reset_x_momentum", &ObjectState::reset_x_momentum)
      .property("reset_y_momentum", &ObjectState::reset_y_momentum)
      // Custom physics
      .property("apply_custom_x_fric", &ObjectState::apply_custom_x_fric)
      .property("apply_custom_y_fric", &ObjectState::apply_custom_y_fric)
      .property("apply_custom_grav", &ObjectState::apply_custom_grav)
      .property("apply_forces_no_limit", &ObjectState::apply_forces_no_limit)
      .property("custom_x_fric", &ObjectState::custom_x_fric)
      .property("custom_y_fric", &ObjectState::custom_y_fric)
      .property("custom_grav", &ObjectState::custom_grav)
      .property("custom_grav_max_fall_speed", &ObjectState::custom_grav_max_fall_speed)
      .property("apply_custom_limits", &ObjectState::apply_custom_limits)
      .property("custom_max_air_speed", &ObjectState::custom_max_air_speed)
      .property("custom_max_ground_speed", &ObjectState::custom_max_ground_speed)
      // Animation and length
      .property("fallback_state", &ObjectState::fallback_state)
      .property("sprite_animation", &ObjectState::sprite_animation)
      .property("anim_length", &ObjectState::anim_length)
      .property("sprite_anim_length", &ObjectState::sprite_anim_length)
      .property("ticks_per_frame", &ObjectState::ticks_per_frame)
      .property("animation_timings", &ObjectState::animation_timings)
      .property("loop_animation", &ObjectState::loop_animation)
      .property("animation_loop_start", &ObjectState::animation_loop_start)
      .property("absolute_loop", &ObjectState::absolute_loop)
      .property("refresh_loop", &ObjectState::refresh_loop)
      .property("endless", &ObjectState::endless)
      .property("disable_at_end", &ObjectState::disable_at_end)
      // Static forces
      .property("force_dir_x", &ObjectState::force_dir_x)
      .property("force_dir_y", &ObjectState::force_dir_y)
      .property("force_speed", &ObjectState::force_speed)
      .property("force_tick", &ObjectState::force_tick)
      .property("enter_force_dir_x", &ObjectState::enter_force_dir_x)
      .property("enter_force_dir_y", &ObjectState::enter_force_dir_y)
      .property("enter_force_speed", &ObjectState::enter_force_speed)
      // Particles
      .resource_property("particle_scene", &ObjectState::particle_scene)
      .property("particle_position", &ObjectState::particle_position)
      .property("spawn_particle_on_enter", &ObjectState::spawn_particle_on_enter)
      // Screenshake
      .property("state_screenshake_tick", &ObjectState::state_screenshake_tick)
      .property("state_screenshake_dir", &ObjectState::state_screenshake_dir)
      .property("state_screenshake_length", &ObjectState::state_screenshake_length)
      .property("state_screenshake_amount", &ObjectState::state_screenshake_amount)
      // Timed particles
      .resource_property("timed_particle_scene", &ObjectState::timed_particle_scene)
      .property("timed_particle_position", &ObjectState::timed_particle_position)
      .property("timed_spawn_particle_tick", &ObjectState::timed_spawn_particle_tick)
      // Sfx
      .property("enter_sfx", &ObjectState::enter_sfx)
      .property("enter_sfx_volume", &ObjectState::enter_sfx_volume)
      .property("sfx", &ObjectState::sfx)
      .property("sfx_tick", &ObjectState::sfx_tick)
      .property("sfx_volume", &ObjectState::sfx_volume)
      .property("sfx_pitch_variation", &ObjectState::sfx_pitch_variation)
      .property("override_same_sfx", &ObjectState::override_same_sfx)
      .property("override_same_wav", &ObjectState::override_same_wav)
      // Projectiles
      .resource_property("projectile_scene", &ObjectState::projectile_scene)
      .property("projectile_tick", &ObjectState::projectile_tick)
      .property("projectile_pos_x", &ObjectState::projectile_pos_x)
      .property("projectile_pos_y", &ObjectState::projectile_pos_y)
      .property("projectile_local_pos", &ObjectState::projectile_local_pos)
      .property("projectile_match_facing", &ObjectState::projectile_match_facing)
      // Other, flip, meta, auto
      .property("extra_parry_hitlag", &ObjectState::extra_parry_hitlag)
      .property("flip_frame", &ObjectState::flip_frame)
      .property("force_same_direction_as_previous_state",
                &ObjectState::force_same_direction_as_previous_state)
      // Scene files key dictionaries by text: "5" becomes the tick 5 here, and the check below refuses
      // keys that are no tick.
      .property<engine::Dictionary>(
          "host_commands", [](const ObjectState& s) { return s.host_commands.plain().duplicate(true); },
          [](ObjectState& s, engine::Dictionary d) {
            // The setter returns nothing, so it cannot report a bad key itself. A failed
            // conversion stores the dictionary as it came, and the check below meets the same key
            // again and reports it. A key "5" is stored as the tick 5, while one key such as "abc"
            // leaves the whole dictionary unconverted, its good keys included.
            engine::Expected<engine::Dictionary> keyed = ObjectState::ticks_keyed(d);
            s.host_commands = keyed ? std::move(*keyed) : std::move(d);
          })
      .property("earliest_hitbox", &ObjectState::earliest_hitbox)
      .property<engine::Dictionary>(
          "throw_positions", [](const ObjectState& s) { return s.throw_positions.plain().duplicate(true); },
          [](ObjectState& s, engine::Dictionary d) { s.throw_positions = std::move(d); })
      .check([](const ObjectState& s) -> engine::Expected<void> {
        // The conversion is repeated only for its verdict, and the converted copy is dropped. This
        // is where a dictionary that the setter had to keep unconverted is refused, with the
        // property's name put before the reason.
        if (engine::Expected<engine::Dictionary> keyed = ObjectState::ticks_keyed(s.host_commands); !keyed)
          return engine::fail("property \"host_commands\": " + keyed.error());
        // Reached only when all the keys convert, so a bad key is reported before anything about
        // the commands themselves.
        return s.check_host_commands();
      });
}

}  // namespace

// Order matters where one entry refers to another: StateInterface goes in before ObjectState,
// which names it as its base.
void register_state_classes(engine::ClassRegistry& registry) {
  registry.add_class<StateInterface>("StateInterface")
      .property("animation", &StateInterface::animation)
      .method("queue_state_change", 1, 2, [](StateInterface& s, const engine::Array& a) {
        // a[0] is read without a size test, which relies on the minimum of 1 argument given above.
        // The second argument is optional and becomes an empty Variant when absent. A first
        // argument that is not a string queues nothing and raises no error.
        if (a[0].is_string()) s.queue_state_change(a[0].as_string(), a.size() > 1 ? a[1] : engine::Variant());
      });
  registry.add_class<StateMachine>("StateMachine")
      .property("starting_state", &StateMachine::starting_state)
      .property("host_node_path", &StateMachine::host_node_path)
      .property("animation_player_path", &StateMachine::animation_player_path)
      .property("animated_sprite_path", &StateMachine::animated_sprite_path);
  register_object_state(registry);
  // Hurtbox states and limb hurtboxes are children of states in scenes.
  register_hurtbox_classes(registry);
  // The command property names the class "BaseObj", which is why that class has to be registered
  // beforehand.
  registry.add_class<HostCommand>("HostCommand")
      .property("tick", &HostCommand::tick)
      .method_property("command", &HostCommand::command, "BaseObj")
      .property("args", &HostCommand::args)
      .check([](const HostCommand& c) { return c.check(); });
  registry.add_class<FrameSprite>("FrameSprite")
      .property("frame_counts", &FrameSprite::frame_counts)
      .property("animation", &FrameSprite::animation)
      .property("frame", &FrameSprite::frame)
      .check([](const FrameSprite& s) -> engine::Expected<void> {
        // An empty table passes, and the first bad entry ends the check, so one message covers one
        // entry.
        for (const auto& [name, count] : s.frame_counts) {
          // The type test stands before as_int, so the count is read as a whole number only when
          // it is one. A count of 1 passes; 0 and 2.5 are refused.
          if (!name.is_string() || !count.is_int() || count.as_int() < 1) {
            return engine::fail(
                "property \"frame_counts\": expected animation names with whole frame counts of at least "
                "1, got " +
                name.to_display_string() + ": " + count.to_display_string());
          }
        }
        // For Expected<void> the empty braces mean success.
        return {};
      });
}

}  // namespace sim
