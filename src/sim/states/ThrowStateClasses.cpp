// Registration of the grab, throw and throw tech states and their scene settings.

#include "sim/states/ThrowStateClasses.h"
#include "sim/RegistryHelpers.h"

#include <cstdint>

#include "engine/ClassRegistry.h"
#include "sim/hitbox/HitboxClasses.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/Grab.h"
#include "sim/states/ThrowState.h"
#include "sim/states/ThrowTech.h"

namespace sim {

namespace {

// Each string is the name handed to the registry and each member pointer is what it reaches. The
// two are written out separately, so renaming a C++ member leaves the registered name as it was.
void register_grab(engine::ClassRegistry& registry) {
  auto grab = registry.add_class<Grab, CharacterState>("Grab");
  grab.property("jump_grab", &Grab::jump_grab)
      .property("forward_throw_state", &Grab::forward_throw_state)
      .property("back_throw_state", &Grab::back_throw_state)
      .property("down_throw_state", &Grab::down_throw_state)
      .property("dash_lag", &Grab::dash_lag)
      .property("dash_momentum_applied", &Grab::dash_momentum_applied);
  // The number ties the method to its frame and is passed by hand: nothing derives 0 or 9 from the
  // method's name, so moving a grab's active step means changing both.
  add_frame_method(grab, 0, &Grab::_frame_0);
  add_frame_method(grab, 9, &Grab::_frame_9);
}

// Adds the properties in three runs, each opened by a marker call. Unlike the other two states
// here, ThrowState gets no frame methods, only two methods registered by name.
void register_throw_state(engine::ClassRegistry& registry) {
  using TS = ThrowState;
  auto throw_state = registry.add_class<TS, CharacterState>("ThrowState");
  // The marker goes in before the properties it heads, which is why the property chain is broken
  // off and started again at each group. A new setting belongs in the chain below its own marker.
  add_group_markers(throw_state, {"_c_Throw_Data"});
  throw_state.property("release", &TS::release)
      .property("release_frame", &TS::release_frame)
      .property("use_start_throw_pos", &TS::use_start_throw_pos)
      .property("start_throw_pos_x", &TS::start_throw_pos_x)
      .property("start_throw_pos_y", &TS::start_throw_pos_y)
      .property("use_release_throw_pos", &TS::use_release_throw_pos)
      .property("release_throw_pos_x", &TS::release_throw_pos_x)
      .property("release_throw_pos_y", &TS::release_throw_pos_y);
  add_group_markers(throw_state, {"_c_Release_Data"});
  throw_state.property("hitstun_ticks", &TS::hitstun_ticks)
      .property("knockback", &TS::knockback)
      .property("dir_x", &TS::dir_x)
      .property("dir_y", &TS::dir_y)
      .property("knockdown", &TS::knockdown)
      .property("knockdown_extends_hitstun", &TS::knockdown_extends_hitstun)
      .property("aerial_hit_state", &TS::aerial_hit_state)
      .property("grounded_hit_state", &TS::grounded_hit_state)
      .property("damage", &TS::damage)
      .property("damage_in_combo", &TS::damage_in_combo)
      .property("reverse", &TS::reverse)
      .property("disable_collision", &TS::disable_collision)
      .property("ground_bounce", &TS::ground_bounce)
      .property("screenshake_amount", &TS::screenshake_amount)
      .property("screenshake_frames", &TS::screenshake_frames)
      .property("hits_otg", &TS::hits_otg)
      .property("increment_combo", &TS::increment_combo)
      .property("hard_knockdown", &TS::hard_knockdown)
      .property("force_grounded", &TS::force_grounded)
      .property("air_ground_bounce", &TS::air_ground_bounce)
      .property("wall_slam", &TS::wall_slam)
      .property("di_modifier", &TS::di_modifier)
      .property("minimum_grounded_frames", &TS::minimum_grounded_frames)
      .property("damage_proration", &TS::damage_proration)
      .property("hit_height", &TS::hit_height);
  add_group_markers(throw_state, {"_c_Release_Sound"});
  // The last chain mixes sound settings with run-time fields. The member behind "throw" is called
  // `throw_` because `throw` is a reserved word in C++; the registered name has no such limit.
  throw_state.property("release_sfx", &TS::release_sfx)
      .property("release_sfx_volume", &TS::release_sfx_volume)
      .property("play_release_sfx_bass", &TS::play_release_sfx_bass)
      .property("misc_data", &TS::misc_data)
      // Run-time fields, so that a ghost copy carries them.
      .property("released", &TS::released)
      .property("hitlag_ticks", &TS::hitlag_ticks)
      .property("victim_hitlag", &TS::victim_hitlag)
      .property("throw", &TS::throw_)
      .method("update_throw_position", &TS::update_throw_position)
      .method("_release", &TS::_release);
}

}  // namespace

// Can be called repeatedly: once Grab is found, a further call returns without adding anything.
void register_throw_state_classes(engine::ClassRegistry& registry) {
  // Grab stands for all three states in this test, so they have to be registered together.
  if (registry.find("Grab")) return;
  // CharacterState is the base named in each add_class call below, so its registration comes
  // first.
  register_character_state_classes(registry);
  register_hitbox_classes(registry);
  register_grab(registry);
  register_throw_state(registry);
  auto tech = registry.add_class<ThrowTech, CharacterState>("ThrowTech");
  // Only the frame methods are listed. `_tick` is a virtual override and is reached through the
  // base class.
  add_frame_method(tech, 0, &ThrowTech::_frame_0);
  add_frame_method(tech, 1, &ThrowTech::_frame_1);
}

}  // namespace sim
