/*
 * Flies missiles under one of two states and turns their end into an explosion. MissileDefault
 * pushes forward with growing force, while MissileArcDefault goes through a steered climb (phase
 * 0), a free arc under gravity (1) and a powered descent (2). Hits on a fighter, blocks and the
 * arc's floor contact all go through Missile::disable, which spawns the blast.
 */
#include "characters/robo/Missile.h"

#include "characters/robo/RoboBody.h"
#include "engine/ValueHash.h"
#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/HitboxData.h"

namespace characters::robo {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

Missile* missile_of(sim::BaseObj* host) { return dynamic_cast<Missile*>(host); }

}  // namespace

// ---- Missile ----

void Missile::hit_by(const sim::HitboxData& record) {
  const sim::BaseObj* attacker = obj_from_name(record.host);
  // Our own side's hitboxes pass through: no hitlag, no explosion.
  if (attacker && attacker->id == id) return;
  BaseProjectile::hit_by(record);
  // Throws, and attackers that are not fighters or cannot be found by name, do not set the missile
  // off here.
  if (!record.throw_ && dynamic_cast<const sim::Fighter*>(attacker)) disable();
}

void Missile::disable() {
  // Several causes can call this for the same missile, such as a hit and the floor; the guard
  // keeps it to one explosion.
  if (disabled) return;
  const engine::Vector2i at = body_pos(*this);
  if (sim::BaseObj* maker = get_fighter()) {
    // Spawned by the maker at the missile's position, and turned the way the maker faces now, not
    // the way the missile flew.
    if (sim::BaseObj* blast = maker->spawn_object(EXPLOSION, at.x, at.y, false))
      blast->set_facing(maker->get_facing_int());
  }
  BaseProjectile::disable();
}

std::uint32_t Missile::state_hash() const {
  // Adds the missile's own fields to the base hash, the angle by its raw value, so two states that
  // differ only in these hash from different input.
  engine::Array parts{static_cast<std::int64_t>(BaseProjectile::state_hash()), arc_index, is_up_missile,
                      initial_facing, visual_angle.raw()};
  return engine::value_hash(parts);
}

// ---- MissileDefault ----

sim::StateResult MissileDefault::_tick() {
  sim::StateResult next = DefaultFireball::_tick();
  // The base tick may have disabled the missile, so this is checked after it and before more force
  // is added.
  if (!host || host->disabled) return next;
  if (flying) {
    // Upward speed is negative, so the lift stops once the missile climbs at UP_FORCE_UNTIL or
    // faster.
    const Fixed up = body_vel(*host).y > UP_FORCE_UNTIL ? UP_FORCE : Fixed::zero();
    host->apply_force_relative(forward_force, up);
    // Raised after use, so successive flying ticks push with F, F + I, F + 2I.
    forward_force += FORWARD_INCREASE;
  }
  if (current_tick % FLY_SOUND_EVERY == 0) host->play_sound("FlySound");
  return next;
}

void MissileDefault::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  DefaultFireball::_on_hit_something(obj, hitbox);
  if (host && dynamic_cast<sim::Fighter*>(&obj)) host->disable();
}

void MissileDefault::on_got_blocked() {
  DefaultFireball::on_got_blocked();
  if (host) host->disable();
}

// ---- MissileArcDefault ----

sim::StateResult MissileArcDefault::_frame_0() {
  Missile* m = missile_of(host);
  if (!m) return std::nullopt;
  // Each value is a base plus a step per index: index 0 flies the base arc, index 2 adds two
  // steps. This spreads a volley from one table.
  const MissileArc& arc = arc_table(m->is_up_missile);
  const Fixed i = Fixed::from_int(m->arc_index);
  ascent_target_angle = arc.ascent_angle_base + arc.ascent_angle_per_index * i;
  descent_target_angle = arc.descent_angle_base + arc.descent_angle_per_index * i;
  ascent_ticks_total = arc.ascent_ticks_base + arc.ascent_ticks_per_index * m->arc_index;
  arc_ticks_total = arc.arc_ticks_base + arc.arc_ticks_per_index * m->arc_index;
  target_speed = arc.speed_base + arc.speed_per_index * i;
  steer_factor = arc.steer_factor;
  descent_force_base = arc.descent_force_base;
  descent_force_increase = arc.descent_force_increase;
  m->visual_angle = ascent_target_angle;
  if (!flying) m->set_grounded(false);
  return std::nullopt;
}

void MissileArcDefault::_tick_before() {
  // Gravity acts in the middle phase only; the climb is steered and the descent has its own force.
  if (host && flying && phase == 1) host->apply_grav();
}

// The host must be a Missile, which the tick has checked before calling. At zero velocity the last
// angle is kept, as there is no direction to follow. Multiplying x by initial_facing gives the
// angle as if flying right: -3 across with facing -1 becomes 3.
void MissileArcDefault::follow_velocity() {
  Missile* m = missile_of(host);
  const FixedVec2 v = body_vel(*m);
  if (v.x.is_zero() && v.y.is_zero()) return;
  m->visual_angle = FixedMath::vec_to_angle(v.x * Fixed::from_int(m->initial_facing), v.y);
}

sim::StateResult MissileArcDefault::_tick() {
  Missile* m = missile_of(host);
  if (!m) return std::nullopt;
  m->sprite_hidden = current_tick == 0;
  sim::StateResult next = DefaultFireball::_tick();
  if (m->disabled || !flying) return next;
  // Two separate tests, so an arc of zero ticks passes from climb to descent within one tick.
  if (phase == 0 && current_tick >= ascent_ticks_total) phase = 1;
  if (phase == 1 && current_tick >= ascent_ticks_total + arc_ticks_total) {
    phase = 2;
    descent_force = descent_force_base;
  }
  if (phase == 0) {
    FixedVec2 target = FixedMath::angle_to_vec(ascent_target_angle);
    target = {target.x * target_speed * Fixed::from_int(m->initial_facing), target.y * target_speed};
    const FixedVec2 v = body_vel(*m);
    // Blends the current velocity toward the target by steer_factor, so the missile curves into
    // its climb angle.
    m->set_vel(FixedMath::lerp_string(v.x, target.x, steer_factor),
               FixedMath::lerp_string(v.y, target.y, steer_factor));
  } else if (phase == 1) {
    follow_velocity();
  } else {
    const FixedVec2 dir = FixedMath::angle_to_vec(descent_target_angle);
    m->apply_force_relative(dir.x * descent_force, dir.y * descent_force);
    descent_force += descent_force_increase;
    follow_velocity();
    // The parry window closes once the missile is really moving down, not at the start of the
    // descent phase.
    if (body_vel(*m).y > Fixed::zero()) m->has_projectile_parry_window = false;
  }
  if (current_tick % FLY_SOUND_EVERY == 0) m->play_sound("FlySound");
  // The floor is at 0. Ticks 0 and 1 are exempt, so a missile launched from floor level does not
  // explode at once.
  if (current_tick > 1 && body_pos(*m).y >= 0) m->disable();
  return next;
}

void MissileArcDefault::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  DefaultFireball::_on_hit_something(obj, hitbox);
  // Hitting something other than a fighter does not end the flight.
  if (host && dynamic_cast<sim::Fighter*>(&obj)) host->disable();
}

void MissileArcDefault::on_got_blocked() {
  DefaultFireball::on_got_blocked();
  if (host) host->disable();
}

}  // namespace characters::robo
