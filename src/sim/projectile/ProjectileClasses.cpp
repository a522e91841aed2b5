/*
 * Makes the projectile classes known to the registry under the names that scene data uses.
 * register_projectile_classes is the entry: it checks what is already registered, then adds the
 * hooks, the projectile and the flight states. Each class names its parent, so bases are added
 * before the classes built on them. Each property ties a text name to a member, and each method
 * ties one to a function.
 */
#include "sim/projectile/ProjectileClasses.h"
#include "sim/RegistryHelpers.h"

#include <cstdint>

#include "engine/ClassRegistry.h"
#include "sim/SimClasses.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/projectile/DirProjectileDefault.h"
#include "sim/projectile/ProjectileFlightState.h"
#include "sim/projectile/ProjectileHooks.h"

namespace sim {

namespace {

// The texts are the names that data and lookups use, so a member can be renamed freely while its
// text stays, but changing a text breaks whatever refers to it. The settings live in
// ProjectileFields and are reached here as inherited members. The two rotations and sounds_playing
// are not registered, as they belong to the view.
void register_base_projectile(engine::ClassRegistry& registry) {
  registry.add_class<BaseProjectile, BaseObj>("BaseProjectile")
      .property("immunity_susceptible", &BaseProjectile::immunity_susceptible)
      .property("roll_immunity_susceptible", &BaseProjectile::roll_immunity_susceptible)
      .property("deletes_other_projectiles", &BaseProjectile::deletes_other_projectiles)
      .property("fizzle_on_ceiling", &BaseProjectile::fizzle_on_ceiling)
      .property("movable", &BaseProjectile::movable)
      .property("can_be_hit_by_melee", &BaseProjectile::can_be_hit_by_melee)
      .property("hit_by_self_projectiles", &BaseProjectile::hit_by_self_projectiles)
      .property("hit_by_own_melee", &BaseProjectile::hit_by_own_melee)
      .property("hit_cancel_on_hit", &BaseProjectile::hit_cancel_on_hit)
      .property("free_cancel_on_hit", &BaseProjectile::free_cancel_on_hit)
      .property("apply_hitlag_when_hit_by_melee", &BaseProjectile::apply_hitlag_when_hit_by_melee)
      .property("projectile_immune", &BaseProjectile::projectile_immune)
      .property("hitlag_modifier", &BaseProjectile::hitlag_modifier)
      .property("hookable", &BaseProjectile::hookable)
      // Run-time fields, readable by name.
      .property("got_parried", &BaseProjectile::got_parried)
      .property("stopped", &BaseProjectile::stopped)
      .property("disabled_linger", &BaseProjectile::disabled_linger)
      .method("on_got_parried", &BaseProjectile::on_got_parried);
}

void register_flight_states(engine::ClassRegistry& registry) {
  // Held in a variable because the marker and frame helpers take the class entry itself, between
  // the chained calls.
  auto flight = registry.add_class<ProjectileFlightState, ObjectState>("ProjectileFlightState");
  add_group_markers(flight, {"_c_Projectile_Dir"});
  // The subclasses below name this class as their parent and list only their own settings. A
  // default changed by a subclass, such as DefaultFireball's lifetime of 999999, comes from its
  // constructor and not from here.
  flight.property("lifetime", &ProjectileFlightState::lifetime)
      .property("clash", &ProjectileFlightState::clash)
      .property("num_hits", &ProjectileFlightState::num_hits)
      .property("fizzle_on_ground", &ProjectileFlightState::fizzle_on_ground)
      .property("hit_something", &ProjectileFlightState::hit_something)
      .property("hit_something_tick", &ProjectileFlightState::hit_something_tick)
      .method("fizzle", &ProjectileFlightState::fizzle);
  // _frame_0 is virtual, so a call through this pointer reaches the override of the actual state.
  // DirProjectileDefault therefore needs no frame entry of its own.
  add_frame_method(flight, 0, &ProjectileFlightState::_frame_0);

  // Must come after ProjectileFlightState, its parent. move is virtual too, so a subclass that
  // overrides it is reached under the same name.
  registry.add_class<DefaultFireball, ProjectileFlightState>("DefaultFireball")
      .property("move_x", &DefaultFireball::move_x)
      .property("move_y", &DefaultFireball::move_y)
      .property("move_x_string", &DefaultFireball::move_x_string)
      .property("move_y_string", &DefaultFireball::move_y_string)
      .property("fizzle_on_walls", &DefaultFireball::fizzle_on_walls)
      .property("fizzle_on_hit_opponent", &DefaultFireball::fizzle_on_hit_opponent)
      .property("follow_creator", &DefaultFireball::follow_creator)
      .method("move", &DefaultFireball::move);

  auto dir = registry.add_class<DirProjectileDefault, ProjectileFlightState>("DirProjectileDefault");
  add_group_markers(dir, {"_c_Homing_Options"});
  // num_bounces is both a setting and the running count: _tick lowers it on each bounce.
  // last_y_vel is run-time state that is registered as well, while the flag for the logged fault
  // stays private to the class.
  dir.property("move_speed", &DirProjectileDefault::move_speed)
      .property("relative_data_dir", &DirProjectileDefault::relative_data_dir)
      .property("bounce_on_ground", &DirProjectileDefault::bounce_on_ground)
      .property("num_bounces", &DirProjectileDefault::num_bounces)
      .property("homing", &DirProjectileDefault::homing)
      .property("homing_turn_speed", &DirProjectileDefault::homing_turn_speed)
      .property("homing_accel", &DirProjectileDefault::homing_accel)
      .property("max_homing_speed", &DirProjectileDefault::max_homing_speed)
      .property("start_homing", &DirProjectileDefault::start_homing)
      .property("last_y_vel", &DirProjectileDefault::last_y_vel);
}

}  // namespace

void register_projectile_classes(engine::ClassRegistry& registry) {
  // BaseProjectile stands for the whole set: once it is found, none of the classes below is added
  // again. A class added to this set must therefore be registered in the same call.
  if (registry.find("BaseProjectile")) return;
  // BaseObj is the parent of BaseProjectile and has to be known before it.
  if (!registry.find("BaseObj")) register_sim_classes(registry);
  registry.add_class<ProjectileHooks, ObjHooks>("ProjectileHooks");
  register_base_projectile(registry);
  register_flight_states(registry);
}

}  // namespace sim
