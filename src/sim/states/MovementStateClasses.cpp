// Registration of the movement states and their scene settings.

#include "sim/states/MovementStateClasses.h"

#include "engine/ClassRegistry.h"
#include "sim/state/ObjectState.h"
#include "sim/states/AirDash.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/ChargeDash.h"
#include "sim/states/Dash.h"
#include "sim/states/DashStartup.h"
#include "sim/states/Fall.h"
#include "sim/states/Idle.h"
#include "sim/states/Jump.h"
#include "sim/states/Landing.h"
#include "sim/states/RollDodge.h"
#include "sim/states/SuperFall.h"
#include "sim/states/SuperFallStartup.h"

namespace sim {

namespace {

void register_dashes(engine::ClassRegistry& registry) {
  // The string is the key that register_movement_state_classes looks up to tell whether this set
  // is already in place. Rename it here alone and that check no longer matches, so a second call
  // would register everything again.
  auto dash = registry.add_class<Dash, CharacterState>("Dash");
  // Settings are exposed under their field's name, except "auto": that word is a C++ keyword and
  // cannot name a field, so it is bound to auto_correct.
  dash.property("dir_x", &Dash::dir_x)
      .property("dash_speed", &Dash::dash_speed)
      .property("dash_speed_string", &Dash::dash_speed_string)
      .property("fric", &Dash::fric)
      .property("spawn_particle", &Dash::spawn_particle)
      .property("startup_lag", &Dash::startup_lag)
      .property("back_penalty", &Dash::back_penalty)
      .property("air", &Dash::air)
      .property("speed_limit", &Dash::speed_limit)
      .property("MAX_SPEED_RATIO", &Dash::MAX_SPEED_RATIO)
      .property("charged", &Dash::charged)
      .property("auto", &Dash::auto_correct)
      .property("dist_ratio", &Dash::dist_ratio)
      .property("dash_force", &Dash::dash_force);
  add_frame_method(dash, 0, &Dash::_frame_0);
  add_frame_method(dash, 1, &Dash::_frame_1);
  // The constant decides the frame, not the 7 in the method's name; changing the constant moves
  // the call and leaves the name behind.
  add_frame_method(dash, Dash::BACK_DASH_THROW_INVULNERABLE_END, &Dash::_frame_7);

  registry.add_class<DashStartup, CharacterState>("DashStartup");

  auto charge = registry.add_class<ChargeDash, CharacterState>("ChargeDash");
  add_frame_method(charge, ChargeDash::RELEASE_FRAME, &ChargeDash::_frame_6);

  // AirDash is registered on CharacterState, not on Dash, so it binds a "fric" of its own. A
  // setting added to Dash above does not reach it.
  auto air_dash = registry.add_class<AirDash, CharacterState>("AirDash");
  air_dash.property("speed", &AirDash::speed)
      .property("fric", &AirDash::fric)
      .property("forward_dash_name", &AirDash::forward_dash_name)
      .property("backward_dash_name", &AirDash::backward_dash_name);
  add_frame_method(air_dash, 0, &AirDash::_frame_0);
  add_frame_method(air_dash, 1, &AirDash::_frame_1);
}

void register_jump(engine::ClassRegistry& registry) {
  auto jump = registry.add_class<Jump, CharacterState>("Jump");
  jump.property("speed", &Jump::speed)
      .property("y_modifier", &Jump::y_modifier)
      .property("x_modifier", &Jump::x_modifier)
      .property("x_speed_preserved", &Jump::x_speed_preserved)
      .property("super_jump", &Jump::super_jump)
      .property("super_jump_speed_override", &Jump::super_jump_speed_override)
      .property("fall_anim", &Jump::fall_anim)
      .property("fall_anim_speed", &Jump::fall_anim_speed)
      .property("back_full_hop_sadness", &Jump::back_full_hop_sadness)
      .property("back_short_hop_sadness", &Jump::back_short_hop_sadness)
      .property("jump_tick", &Jump::jump_tick)
      .property("squat", &Jump::squat)
      .property("force_x", &Jump::force_x)
      .property("force_y", &Jump::force_y)
      .property("queue_backdash_check", &Jump::queue_backdash_check);
  add_frame_method(jump, 0, &Jump::_frame_0);
  add_frame_method(jump, 1, &Jump::_frame_1);
  // Both launch methods are attached to the class as a whole, whatever "squat" or "super_jump"
  // hold in a particular state. Nothing here picks between them, so a change to one launch tick
  // must allow for the other method being registered too.
  add_frame_method(jump, Jump::SQUAT_LAUNCH_TICK, &Jump::_frame_4);
  add_frame_method(jump, Jump::SUPER_JUMP_LAUNCH_TICK, &Jump::_frame_7);
}

void register_grounding(engine::ClassRegistry& registry) {
  // Each class in this function names CharacterState as its base and none builds on another, so
  // their order here is free.
  registry.add_class<Fall, CharacterState>("Fall");

  auto idle = registry.add_class<Idle, CharacterState>("Idle");
  idle.property("auto_fall", &Idle::auto_fall);

  auto landing = registry.add_class<Landing, CharacterState>("Landing");
  landing.property("lag", &Landing::lag);
  add_frame_method(landing, 0, &Landing::_frame_0);

  auto roll = registry.add_class<RollDodge, CharacterState>("RollDodge");
  roll.property("speed", &RollDodge::speed)
      .property("accel_speed", &RollDodge::accel_speed)
      .property("tech", &RollDodge::tech)
      .property("force", &RollDodge::force)
      .property("accel", &RollDodge::accel)
      .property("back", &RollDodge::back);
  // The roll's frames are plain numbers rather than constants of the class: moving a step, say
  // from 10 to 12, means editing the number here, and the method's name does not follow by itself.
  add_frame_method(roll, 0, &RollDodge::_frame_0);
  add_frame_method(roll, 1, &RollDodge::_frame_1);
  add_frame_method(roll, 2, &RollDodge::_frame_2);
  add_frame_method(roll, 10, &RollDodge::_frame_10);

  auto super_fall = registry.add_class<SuperFall, CharacterState>("SuperFall");
  super_fall.property("move_speed", &SuperFall::move_speed);
  add_frame_method(super_fall, 1, &SuperFall::_frame_1);

  auto super_fall_startup = registry.add_class<SuperFallStartup, CharacterState>("SuperFallStartup");
  add_frame_method(super_fall_startup, SuperFallStartup::RELEASE_FRAME, &SuperFallStartup::_frame_5);
}

}  // namespace

void register_movement_state_classes(engine::ClassRegistry& registry) {
  // Makes repeated calls harmless: "Dash" is the first class registered below and stands for the
  // whole set. If it were registered elsewhere beforehand, the jump and grounding classes would be
  // skipped as well.
  if (registry.find("Dash")) return;
  // Must come first, because the registrations that follow name CharacterState as their base.
  register_character_state_classes(registry);
  register_dashes(registry);
  register_jump(registry);
  register_grounding(registry);
}

}  // namespace sim
