/*
 * Carries the conjured object from being held, through launch or drop, to its end. While held,
 * TelekinesisDefault eases it toward a steered point near the wizard. The launch calls queue a
 * state change with a direction, which BoulderFling reads on entry and turns into speed before
 * handling terrain each tick. Ends go through disable, which spawns the leftovers and frees the
 * wizard's boulder slot. The parry and push-block flags live on the projectile because
 * Launch::is_usable reads them to refuse a redirect.
 */
#include "characters/wizard/Telekinesis.h"

#include <cstdlib>

#include "characters/wizard/Wizard.h"
#include "engine/ValueHash.h"
#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::wizard {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

// Reads one axis of the launch direction as text or integer and clamps it, so "1.5" gives 1 and -3
// gives -1. Data that is not a dictionary gives zero.
Fixed part(const engine::Variant& data, const char* key) {
  if (!data.is_dictionary()) return Fixed::zero();
  const engine::Variant v = data.as_dictionary().get(key);
  Fixed value;
  if (v.is_string()) {
    value = Fixed::from_text(v.as_string());
  } else if (v.is_int()) {
    value = Fixed::from_int(v.as_int());
  }
  if (value > Fixed::one()) return Fixed::one();
  if (value < -Fixed::one()) return -Fixed::one();
  return value;
}

}  // namespace

// ---- TelekinesisProjectile ----

Wizard* TelekinesisProjectile::wizard() const { return dynamic_cast<Wizard*>(creator()); }

void TelekinesisProjectile::on_got_parried() {
  BaseProjectile::on_got_parried();
  got_perfect_parried = true;
}

void TelekinesisProjectile::on_got_push_blocked() { got_push_blocked = true; }

void TelekinesisProjectile::on_got_blocked() {
  if (disable_on_block) disable();
}

void TelekinesisProjectile::tick() {
  BaseProjectile::tick();
  // Cleared after the base tick, so hitlag gained earlier does not hold the object on its next
  // tick.
  if (no_hitlag) hitlag_ticks = 0;
}

void TelekinesisProjectile::disable_action() {
  if (rumble && !is_ghost) screen_bump({}, Fixed::from_int(DISABLE_BUMP_AMOUNT), DISABLE_BUMP_SECONDS);
}

void TelekinesisProjectile::disable() {
  // A block, a hit, a fuse and terrain can all ask for this. The guard keeps a second call from
  // spawning disable_obj and the particles again.
  if (disabled) return;
  disable_action();
  const engine::Vector2i pos = get_pos();
  if (!disable_obj.empty()) spawn_object(disable_obj, pos.x, pos.y, false, {}, false);
  if (!disable_particle.empty())
    spawn_particle_effect(disable_particle, {Fixed::from_int(pos.x), Fixed::from_int(pos.y)});
  BaseProjectile::disable();
  // The slot is cleared just when it still names this object, so the end of an old one cannot
  // erase a newer boulder.
  if (Wizard* w = wizard(); w && w->boulder_projectile == obj_name) w->boulder_projectile.clear();
}

void TelekinesisProjectile::drop() {
  // Does nothing unless the object is still held, so one in flight keeps its course.
  if (current_state_name() != "Default") return;
  if (auto* held = dynamic_cast<TelekinesisDefault*>(current_state())) held->drop();
}

void TelekinesisProjectile::launch(const engine::Variant& data) {
  if (current_state()) current_state()->queue_state_change("Launch", data);
}

void TelekinesisProjectile::launch_redirect(const engine::Variant& data) {
  if (current_state()) current_state()->queue_state_change("LaunchRedirect", data);
}

bool TelekinesisProjectile::in_flight() const {
  const std::string state = current_state_name();
  return state == "Launch" || state == "LaunchRedirect";
}

std::uint32_t TelekinesisProjectile::state_hash() const {
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()), launched,
                                          got_perfect_parried, got_push_blocked});
}

void TelekinesisBomb::tick() {
  TelekinesisProjectile::tick();
  // The fuse runs in the projectile, not in a state, so it counts whether the bomb is held or
  // flying. With an explode_tick of 100 it would go off at tick 101.
  if (!disabled && current_tick > explode_tick) disable();
}

void TelekinesisFruit::hit_action(sim::BaseObj& obj) {
  if (auto* fighter = dynamic_cast<sim::Fighter*>(&obj)) fighter->hp += HEAL_AMOUNT;
}

void TelekinesisIce::hit_action(sim::BaseObj& obj) {
  // The shove follows the object's velocity at the hit, so a faster throw pushes harder.
  const FixedVec2 vel = get_vel();
  obj.apply_force(vel.x * ICE_FORCE_FACTOR, vel.y * ICE_FORCE_FACTOR);
}

// ---- TelekinesisDefault ----

sim::StateResult TelekinesisDefault::_enter() {
  if (host) host->set_facing(1);
  return std::nullopt;
}

// Turns steering into pixels: 100 gives the full DI_OFFSET_MAGNITUDE, 50 gives half. Past the soft
// cap just a fraction of the excess counts; if the cap were 40 and the factor 0.5, 60 would become
// 50. Y grows downward, so the first cap limits lowering and applies to a grounded wizard alone,
// while the second limits raising at all times. Sideways steering is scaled after that, and once
// more when it points toward the opponent.
FixedVec2 TelekinesisDefault::held_offset(Fixed di_x, Fixed di_y, bool grounded,
                                          std::int64_t toward_opponent) {
  const Fixed hundred = Fixed::from_int(100);
  Fixed x = di_x / hundred * DI_OFFSET_MAGNITUDE;
  Fixed y = di_y / hundred * DI_OFFSET_MAGNITUDE;
  if (grounded && y > VERTICAL_SOFTCAP) y = VERTICAL_SOFTCAP + (y - VERTICAL_SOFTCAP) * DOWN_SOFTCAP_MOD;
  if (y < -VERTICAL_SOFTCAP) y = -VERTICAL_SOFTCAP + (y + VERTICAL_SOFTCAP) * UP_SOFTCAP_MOD;
  x = x * SIDE_FACTOR;
  if (FixedMath::sign(x) != 0 && FixedMath::sign(x) == toward_opponent) x = x * TOWARD_FACTOR;
  return {x, y};
}

sim::StateResult TelekinesisDefault::_tick() {
  const auto* object = dynamic_cast<const TelekinesisProjectile*>(host);
  Wizard* w = object ? object->wizard() : nullptr;
  if (!w) return std::nullopt;
  const engine::Vector2i wizard_pos = w->get_pos();
  const Fixed target_x = Fixed::from_int(wizard_pos.x + OFFSET_X * w->get_facing_int());
  const Fixed target_y = Fixed::from_int(wizard_pos.y + OFFSET_Y);
  // During Launch the last steering is kept, so new input does not shift the held object before it
  // leaves.
  if (w->current_state_name() != "Launch") {
    saved_di_x = w->current_di.x;
    saved_di_y = w->current_di.y;
  }
  const FixedVec2 offset = held_offset(saved_di_x, saved_di_y, w->is_grounded(), w->get_opponent_dir());
  const engine::Vector2i pos = host->get_pos();
  const Fixed x = Fixed::from_int(pos.x);
  const Fixed y = Fixed::from_int(pos.y);
  // Covers a fixed share of the remaining gap each tick, so the object trails the wizard and slows
  // as it nears the target. If LERP_VALUE were 0.25, a gap of 100 px would close by 25.
  const Fixed new_x = x + (target_x + offset.x - x) * LERP_VALUE;
  const Fixed new_y = y + (target_y + offset.y - y) * LERP_VALUE;
  host->set_pos(new_x.to_int_round(), new_y.to_int_round());
  return std::nullopt;
}

sim::StateResult TelekinesisDefault::_frame_150() {
  drop();
  return std::nullopt;
}

void TelekinesisDefault::drop() { queue_state_change("Drop"); }

// ---- BoulderFling ----

FixedVec2 BoulderFling::data_dir() const { return {part(data, "x"), part(data, "y")}; }

// Prepares a flight or, with launch off, a plain fall. Old momentum goes first, so the new speed
// does not add to the motion from before, as in a redirect. At the default speed of 16, a
// direction of (0.5, -1) gives a force of (8, -16). The bounces count is not refilled here.
sim::StateResult BoulderFling::_enter() {
  auto* object = dynamic_cast<TelekinesisProjectile*>(host);
  if (!object) return std::nullopt;
  can_floor_bounce = true;
  sliding = false;
  floor_bounce_ticks = 0;
  object->reset_momentum();
  object->launched = true;
  object->gravity_enabled = true;
  if (launch) {
    const FixedVec2 dir = data_dir();
    object->apply_force(dir.x * speed, dir.y * speed);
    object->set_facing(1);
  } else {
    object->stop_particles();
  }
  return std::nullopt;
}

sim::StateResult BoulderFling::_tick() {
  auto* object = dynamic_cast<TelekinesisProjectile*>(host);
  if (!object || object->disabled) return std::nullopt;
  const engine::Vector2i pos = object->get_pos();
  const FixedVec2 vel = object->get_vel();
  if (launch) {
    // The object's opponent has a combo running, so the throw is abandoned. The check needs
    // launch, so a falling object does not queue the drop again.
    if (const sim::BaseObj* other = object->get_opponent(); other && other->combo_count > 0) {
      queue_state_change("Drop");
      return std::nullopt;
    }
  }
  if (floor_bounce_ticks > 0) --floor_bounce_ticks;
  // A floor bounce is allowed again once the object is falling and the 3-tick pause is over.
  // Otherwise one contact could use up several bounces.
  if (vel.y > Fixed::zero() && floor_bounce_ticks == 0) can_floor_bounce = true;
  const std::int64_t m = disable_when_this_far_from_terrain;
  // The floor is y 0 and heights are negative: with the default margin of 10, -9 is near the floor
  // and -10 is not. Setting y to -m after a bounce therefore puts the object just outside this
  // range.
  const bool near_floor = pos.y > -m;
  const bool near_wall = object->stage_width > 0 && object->stage_width - std::llabs(pos.x) < m;
  const bool near_ceiling = object->has_ceiling && std::llabs(pos.y + object->ceiling_height) < m;
  if (!floor_slide) {
    // Terrain is ignored through tick 3, so an object launched beside the floor or a wall has time
    // to get away.
    if (current_tick > 3) {
      if (near_floor && can_floor_bounce) {
        if (bounces > 0) {
          --bounces;
          object->play_sound("Bounce");
          // The multiplier is negative, which reverses the motion: at the default -0.9, falling at
          // 10 becomes rising at 9.
          object->set_vel(vel.x, vel.y * bounce_multiplier);
          object->set_y(-m);
          can_floor_bounce = false;
          floor_bounce_ticks = 3;
        } else {
          object->disable();
          return std::nullopt;
        }
      } else if (near_wall) {
        if (bounces > 0) {
          --bounces;
          object->play_sound("Bounce");
          object->set_vel(vel.x * bounce_multiplier, vel.y);
        } else {
          object->disable();
          return std::nullopt;
        }
      } else if (near_ceiling) {
        object->disable();
        return std::nullopt;
      }
    }
  } else {
    // A sliding kind ends at a wall or ceiling without using bounces, and without the early grace
    // that the other branch gives.
    bool end = near_wall || near_ceiling;
    if (pos.y >= -m) {
      object->set_y(-m);
      if (current_tick > 3) {
        object->gravity_enabled = false;
        // The sliding flag makes the halving happen once, at first contact: 16 becomes 8 and is
        // not halved again on later ticks.
        if (!sliding) {
          sliding = true;
          object->set_vel(vel.x / Fixed::from_int(2), vel.y);
        }
        if (current_tick > floor_slide_lifetime) end = true;
      }
    }
    if (end) {
      object->disable();
      return std::nullopt;
    }
  }
  if (sliding) {
    object->set_y(-m);
    // Reads the speed afresh, because vel was taken before the halving and would undo it.
    object->set_vel(object->chara.get_vel_x(), Fixed::zero());
  }
  if (launch_in_movement_direction) {
    // Also read afresh, so after a bounce the hitboxes send their target along the new course.
    const FixedVec2 now = {object->chara.get_vel_x(), object->chara.get_vel_y()};
    const FixedVec2 dir = FixedMath::normalized_vec(now.x, now.y);
    for (sim::Hitbox* hitbox : all_hitbox_nodes) {
      hitbox->dir_x = dir.x;
      hitbox->dir_y = dir.y;
    }
  }
  if (launch) {
    object->apply_forces_no_limit();
    // Follows the forces, so gravity cannot carry the object past its launch speed.
    object->limit_speed(speed);
  }
  return std::nullopt;
}

void BoulderFling::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  // A fighter ends the object, and hit_action runs first so the heal or shove comes from a live
  // one. Hits on anything else leave it flying.
  if (obj.is_in_group("Fighter")) {
    if (auto* object = dynamic_cast<TelekinesisProjectile*>(host)) {
      object->hit_action(obj);
      object->disable();
    }
  }
  ObjectState::_on_hit_something(obj, hitbox);
}

}  // namespace characters::wizard
