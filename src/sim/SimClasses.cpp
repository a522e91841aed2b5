/*
 * Registers the simulation's classes with the engine's class registry, so that scene data can set
 * their properties and call object commands by name. Scene values pass through fixed_from and
 * fixed_vec2_from, which turn whole numbers and decimal texts into fixed-point values and refuse
 * reals. Commands whose arguments need checks or defaults go through small wrappers, which log a
 * bad argument and then either skip the call or use a fallback. register_sim_classes is the entry
 * point; it adds the value kinds first, then the classes, and does nothing on a registry that
 * already has BaseObj.
 */
#include "sim/SimClasses.h"

#include <optional>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/hitbox/HitboxClasses.h"
#include "sim/object/BaseObj.h"
#include "sim/object/CollisionBox.h"
#include "sim/object/MatchContext.h"
#include "sim/object/ObjHooks.h"
#include "sim/state/StateClasses.h"

namespace sim {

namespace {

using engine::Array;
using engine::Variant;

// Decimal values come as texts ("0.8") or whole numbers; a real is refused, since a binary fraction
// would differ from the text the author wrote.
std::optional<Fixed> fixed_from(const Variant& v) {
  // Whole numbers and texts both end as Fixed, so 1 and "1" are equally acceptable here; pair_kind
  // is stricter and tells them apart.
  if (v.is_int()) return Fixed::from_int(v.as_int());
  if (v.is_string()) return Fixed::parse(v.as_string());
  return std::nullopt;
}

std::optional<FixedVec2> fixed_vec2_from(const Variant& v) {
  std::optional<Fixed> x;
  std::optional<Fixed> y;
  // The size must be exactly two, so a pair with an extra key or element is refused rather than
  // partly read. A dictionary of two other keys passes this test but leaves x or y empty and is
  // refused below.
  if (v.is_dictionary() && v.as_dictionary().size() == 2) {
    const engine::Dictionary& d = v.as_dictionary();
    x = d.has("x") ? fixed_from(d.get("x")) : std::nullopt;
    y = d.has("y") ? fixed_from(d.get("y")) : std::nullopt;
  } else if (v.is_array() && v.as_array().size() == 2) {
    // Elements convert one by one, so a mixed pair such as [1, "0.5"] is accepted here, though the
    // same two values as separate command arguments are not.
    x = fixed_from(v.as_array()[0]);
    y = fixed_from(v.as_array()[1]);
  }
  if (!x || !y) return std::nullopt;
  return FixedVec2{*x, *y};
}

Variant fixed_vec2_to(const FixedVec2& v) {
  // Writes the dictionary form with texts, which is one of the shapes fixed_vec2_from reads; reals
  // would be refused on the way back.
  return engine::Dictionary{{"x", v.x.to_string()}, {"y", v.y.to_string()}};
}

// A pair of arguments of one kind: both whole numbers, or both decimal values.
enum class PairKind { Ints, Fixeds, Bad };

// The caller must make sure that args holds first + 1; the commands built on this are registered
// with exactly two arguments.
PairKind pair_kind(const Array& args, std::size_t first = 0) {
  const Variant& a = args[first];
  const Variant& b = args[first + 1];
  if (a.is_int() && b.is_int()) return PairKind::Ints;
  // Both texts are parsed here just to test them, so Fixeds promises that fixed_from succeeds on
  // each. 3 and "0.5" are Bad, as are "0.5" and "abc".
  if (a.is_string() && b.is_string() && fixed_from(a) && fixed_from(b)) return PairKind::Fixeds;
  return PairKind::Bad;
}

// Host commands come from scene data the loader has checked by name and count; a pair that mixes
// kinds is an authoring fault, reported and skipped rather than guessed at.
template <typename IntFn, typename FixedFn>
void call_pair(BaseObj& obj, const char* what, const Array& args, IntFn int_fn, FixedFn fixed_fn) {
  // The kind of the arguments picks the overload: 3 and 4 reach the whole-number one, "3" and "4"
  // the fixed-point one. What each does with its numbers is the object's affair, so the two must
  // not be swapped.
  switch (pair_kind(args)) {
    case PairKind::Ints:
      int_fn(obj, args[0].as_int(), args[1].as_int());
      break;
    case PairKind::Fixeds:
      // Dereferencing without a test relies on pair_kind having parsed these same two values.
      fixed_fn(obj, *fixed_from(args[0]), *fixed_from(args[1]));
      break;
    case PairKind::Bad:
      engine::log_error("BaseObj", std::string(what) +
                                       " takes two whole numbers or two decimal values, got " +
                                       args[0].to_display_string() + " and " + args[1].to_display_string());
      break;
  }
}

// Registers one command that has both a whole-number and a fixed-point overload. The typed lambda
// parameters select the overload, which a bare member pointer could not do without a cast. The
// expansion starts at method, so the dot is written at the place of use, and #name keeps the
// registered name and the name in the log the same.
#define STILLFRAME_PAIR(name)                                                              \
  method(#name, 2, 2, [](BaseObj& o, const Array& a) {                                     \
    call_pair(                                                                             \
        o, #name, a, [](BaseObj& obj, std::int64_t x, std::int64_t y) { obj.name(x, y); }, \
        [](BaseObj& obj, Fixed x, Fixed y) { obj.name(x, y); });                           \
  })

Fixed fixed_arg(const Array& args, std::size_t i, Fixed fallback) {
  // A missing argument is normal and takes the fallback silently; one that is present but
  // unreadable is logged and then takes the same fallback, so the command still runs.
  if (i >= args.size()) return fallback;
  std::optional<Fixed> f = fixed_from(args[i]);
  if (!f) engine::log_error("BaseObj", "expected a decimal value, got " + args[i].to_display_string());
  return f.value_or(fallback);
}

FixedVec2 vec_arg(const Array& args, std::size_t i, FixedVec2 fallback) {
  // Follows the same rule as fixed_arg: silent when missing, logged when unreadable, the fallback
  // in both cases.
  if (i >= args.size()) return fallback;
  std::optional<FixedVec2> v = fixed_vec2_from(args[i]);
  if (!v)
    engine::log_error("BaseObj", "expected a pair of decimal values, got " + args[i].to_display_string());
  return v.value_or(fallback);
}

void register_object(engine::ClassRegistry& registry) {
  // Commands given as member pointers leave argument handling to the registry. Those with a lambda
  // state the fewest and the most arguments after the name, and the lambda must test the size
  // before it reads one beyond the fewest. A command renamed here breaks scenes that call it by
  // its old name.
  registry.add_class<BaseObj>("BaseObj")
      .property("id", &BaseObj::id)
      .property("dummy", &BaseObj::dummy)
      .property("gravity", &BaseObj::gravity)
      .property("ground_friction", &BaseObj::ground_friction)
      .property("air_friction", &BaseObj::air_friction)
      .property("max_ground_speed", &BaseObj::max_ground_speed)
      .property("max_air_speed", &BaseObj::max_air_speed)
      .property("max_fall_speed", &BaseObj::max_fall_speed)
      .property("extra_state_variables", &BaseObj::extra_state_variables)
      .property("damages_own_team", &BaseObj::damages_own_team)
      .property("has_projectile_parry_window", &BaseObj::has_projectile_parry_window)
      .property("always_parriable", &BaseObj::always_parriable)
      .property("throw_positions", &BaseObj::throw_positions)
      // Host commands: what states call on their object by name from scene data.
      .STILLFRAME_PAIR(set_pos)
      .STILLFRAME_PAIR(set_vel)
      .STILLFRAME_PAIR(apply_force)
      .STILLFRAME_PAIR(apply_force_relative)
      .STILLFRAME_PAIR(move_directly)
      .STILLFRAME_PAIR(move_directly_relative)
      .method("set_x", &BaseObj::set_x)
      .method("set_y", &BaseObj::set_y)
      .method("apply_forces", &BaseObj::apply_forces)
      .method("apply_forces_no_limit", &BaseObj::apply_forces_no_limit)
      .method("apply_fric", &BaseObj::apply_fric)
      .method("apply_x_fric", &BaseObj::apply_x_fric)
      .method("apply_y_fric", &BaseObj::apply_y_fric)
      .method("apply_grav", &BaseObj::apply_grav)
      .method("apply_grav_custom", &BaseObj::apply_grav_custom)
      .method("reset_momentum", &BaseObj::reset_momentum)
      .method("set_gravity_modifier", &BaseObj::set_gravity_modifier)
      .method("set_snap_to_ground", &BaseObj::set_snap_to_ground)
      .method("set_grounded", &BaseObj::set_grounded)
      .method("update_grounded", &BaseObj::update_grounded)
      .method("add_pushback", &BaseObj::add_pushback)
      .method("reset_pushback", &BaseObj::reset_pushback)
      .method("limit_speed", &BaseObj::limit_speed)
      .method("limit_x_speed", &BaseObj::limit_x_speed)
      .method("limit_y_speed", &BaseObj::limit_y_speed)
      .method("set_facing", &BaseObj::set_facing)
      .method("turn_around", &BaseObj::turn_around)
      .method("update_data", &BaseObj::update_data)
      .method("reset_hurtbox", &BaseObj::reset_hurtbox)
      .method("change_state", 1, 2,
              [](BaseObj& o, const Array& a) {
                // The type is tested before as_string reads it; a wrong one leaves the object in
                // its current state. The second argument is passed on unchecked, as a nil Variant
                // when it is missing.
                if (!a[0].is_string()) {
                  engine::log_error("BaseObj",
                                    "change_state takes a state name, got " + a[0].to_display_string());
                  return;
                }
                o.change_state(a[0].as_string(), a.size() > 1 ? a[1] : Variant());
              })
      .method("refresh_hitboxes", &BaseObj::refresh_hitboxes)
      .method("deactivate_current_hitbox", &BaseObj::deactivate_current_hitbox)
      .method("deactivate_hitboxes", &BaseObj::deactivate_hitboxes)
      .method("start_invulnerability", &BaseObj::start_invulnerability)
      .method("end_invulnerability", &BaseObj::end_invulnerability)
      .method("start_projectile_invulnerability", &BaseObj::start_projectile_invulnerability)
      .method("end_projectile_invulnerability", &BaseObj::end_projectile_invulnerability)
      .method("start_roll_projectile_invulnerability", &BaseObj::start_roll_projectile_invulnerability)
      .method("end_roll_projectile_invulnerability", &BaseObj::end_roll_projectile_invulnerability)
      .method("start_throw_invulnerability", &BaseObj::start_throw_invulnerability)
      .method("end_throw_invulnerability", &BaseObj::end_throw_invulnerability)
      .method("start_aerial_attack_invulnerability", &BaseObj::start_aerial_attack_invulnerability)
      .method("end_aerial_attack_invulnerability", &BaseObj::end_aerial_attack_invulnerability)
      .method("start_grounded_attack_invulnerability", &BaseObj::start_grounded_attack_invulnerability)
      .method("end_grounded_attack_invulnerability", &BaseObj::end_grounded_attack_invulnerability)
      .method("disable", &BaseObj::disable)
      .method("global_hitlag", 1, 2,
              [](BaseObj& o, const Array& a) {
                // An unreadable amount is logged and becomes zero, but the call is still made. A
                // missing second argument means false.
                o.global_hitlag(fixed_arg(a, 0, Fixed::zero()), a.size() > 1 && a[1].truthy());
              })
      .method("play_sound", &BaseObj::play_sound)
      .method("stop_sound", &BaseObj::stop_sound)
      .method("rumble", &BaseObj::rumble)
      .method("stop_particles", &BaseObj::stop_particles)
      .method("grab_camera_focus", &BaseObj::grab_camera_focus)
      .method("release_camera_focus", &BaseObj::release_camera_focus)
      .method("screen_bump", 0, 3,
              [](BaseObj& o, const Array& a) {
                // With no arguments this passes a default pair, 2 and 0.1. The 0.1 is made from
                // text for the same reason that scenes write decimals as texts: a binary fraction
                // would not be exactly that value.
                o.screen_bump(vec_arg(a, 0, {}), fixed_arg(a, 1, Fixed::from_int(2)),
                              fixed_arg(a, 2, Fixed::from_text("0.1")));
              })
      .method("spawn_particle_effect_relative", 1, 3,
              [](BaseObj& o, const Array& a) {
                // The path has no sensible fallback, so a bad one skips the command, whereas a bad
                // pair further on is only logged and replaced.
                if (!a[0].is_string()) {
                  engine::log_error("BaseObj", "spawn_particle_effect_relative takes a scene path");
                  return;
                }
                // The last pair falls back to an x of one and a default y when it is missing or
                // unreadable.
                o.spawn_particle_effect_relative(a[0].as_string(), vec_arg(a, 1, {}),
                                                 vec_arg(a, 2, {Fixed::one(), {}}));
              })
      .method("spawn_object", 3, 6, [](BaseObj& o, const Array& a) {
        // These three are read below with as_string and as_int, so their types are settled first.
        // Unlike the paired commands, this one takes no decimal texts: "10" as a position in the
        // list is refused and nothing is spawned.
        if (!a[0].is_string() || !a[1].is_int() || !a[2].is_int()) {
          engine::log_error("BaseObj", "spawn_object takes a scene path and two whole numbers");
          return;
        }
        // With three arguments the rest become true, nil and true. The two flags go by truthiness,
        // so a scene must pass a false value explicitly to turn one off.
        o.spawn_object(a[0].as_string(), a[1].as_int(), a[2].as_int(), a.size() > 3 ? a[3].truthy() : true,
                       a.size() > 4 ? a[4] : Variant(), a.size() > 5 ? a[5].truthy() : true);
      });
}

#undef STILLFRAME_PAIR

}  // namespace

void register_sim_classes(engine::ClassRegistry& registry) {
  // BaseObj stands for the whole set, including the state and hitbox classes registered at the
  // end, so a repeated call changes nothing. A registry that got BaseObj some other way would
  // receive none of the rest.
  if (registry.find("BaseObj")) return;
  // Each kind pairs a reader with a writer. Decimals are written as texts, because fixed_from
  // would refuse a real when the value is read again.
  registry.add_kind<Fixed>("decimal", "a decimal value (a text such as \"0.8\", or a whole number)",
                           fixed_from, [](const Fixed& f) { return Variant(f.to_string()); });
  registry.add_kind<FixedVec2>("decimal pair",
                               "a pair of decimal values ({\"x\": ..., \"y\": ...} or [x, y])",
                               fixed_vec2_from, fixed_vec2_to);

  // Facing is exposed as a name through accessors, unlike the other settings, which bind directly
  // to members; set_facing_name decides how a name is taken.
  registry.add_class<CollisionBox>("CollisionBox")
      .property("x", &CollisionBox::x)
      .property("y", &CollisionBox::y)
      .property("width", &CollisionBox::width)
      .property("height", &CollisionBox::height)
      .property<std::string>(
          "facing", [](const CollisionBox& box) { return std::string(box.facing_name()); },
          [](CollisionBox& box, const std::string& name) { box.set_facing_name(name); })
      .property("can_draw", &CollisionBox::can_draw);
  // Registered by name alone: no settings or commands are added for it here.
  registry.add_class<ObjHooks>("ObjHooks");
  registry.add_class<MatchContext>("MatchContext")
      .property("seed", &MatchContext::seed)
      .property("stage_width", &MatchContext::stage_width)
      .property("has_ceiling", &MatchContext::has_ceiling)
      .property("ceiling_height", &MatchContext::ceiling_height);
  register_object(registry);
  register_state_classes(registry);
  register_hitbox_classes(registry);
}

}  // namespace sim
