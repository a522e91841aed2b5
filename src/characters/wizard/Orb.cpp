/*
 * Moves the orb and carries out its attacks. Moves queue an attack through trigger_attack; the
 * orb's state then calls travel_towards_creator and attempt_triggered_attack, which hands a due
 * entry to attack. The orb's own tick counts down the bolt, lock and fire timers after the base
 * tick, and ends the fire object with its timer. Pushes leave two records: push_dir drives the
 * short shove, while last_push outlives it and steers a fire. Vertical positions are negative
 * above the floor, which is at 0.
 */
#include "characters/wizard/Orb.h"

#include "characters/HurtboxCentre.h"
#include "characters/wizard/OrbFire.h"
#include "characters/wizard/Wizard.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/HitboxData.h"
#include "sim/state/ObjectState.h"

namespace characters::wizard {

using sim::FixedMath;
using sim::FixedVec2;

Wizard* Orb::wizard() const { return dynamic_cast<Wizard*>(creator()); }

// Busy covers the whole series: bolts still owed, the wait before the next one, and a series that
// is queued but has not begun.
bool Orb::lightning_busy() const {
  if (strikes_left > 0 || strike_ticks_left > 0) return true;
  for (const auto& [tick, type] : triggered_attacks)
    if (type == "Lightning") return true;
  return false;
}

// Sword and fire are checked only against what is running now, lightning also against the queue.
// The map holds one attack per tick: a delay of 10 at tick 40 fills key 50, and a later request
// for tick 50 replaces it.
bool Orb::trigger_attack(const std::string& attack_type, std::int64_t attack_delay) {
  if (attack_type == "Lightning" && lightning_busy()) return false;
  if (attack_type == "Sword" && current_state_name() == "Sword") return false;
  if (attack_type == "OrbFire" && on_fire()) return false;
  triggered_attacks[current_tick + attack_delay] = attack_type;
  return true;
}

void Orb::attempt_triggered_attack() {
  // The lookup needs the exact tick, so an entry whose tick goes by without this call is not
  // picked up later.
  const auto it = triggered_attacks.find(current_tick);
  if (it == triggered_attacks.end()) return;
  // The type is copied first because erase destroys the string that the iterator refers to.
  const std::string type = it->second;
  triggered_attacks.erase(it);
  attack(type);
}

// Darts and the sword drain the super meter here and lightning drains it per bolt in spawn_bolt,
// while fire drains nothing.
void Orb::attack(const std::string& attack_type) {
  Wizard* w = wizard();
  if (attack_type == "OrbDart") {
    const sim::BaseObj* target = get_opponent();
    FixedVec2 dir{Fixed::one(), Fixed::zero()};
    if (target) {
      const FixedVec2 from = centre_of(*this);
      const FixedVec2 to = centre_of(*target);
      dir = FixedMath::normalized_vec(to.x - from.x, to.y - from.y);
    }
    const engine::Dictionary spawn{
        {"dir", engine::Dictionary{{"x", dir.x.to_string()}, {"y", dir.y.to_string()}}}};
    spawn_object(locked ? LOCKED_DART_SCENE : DART_SCENE, 0, 0, true, spawn);
    play_sound("OrbShoot");
    if (w) w->use_super_meter(ATTACK_SUPER_DRAIN);
  } else if (attack_type == "Sword") {
    change_state("Sword");
    if (w) w->use_super_meter(ATTACK_SUPER_DRAIN);
  } else if (attack_type == "Lightning") {
    // With 2 follow-ups, the first bolt lowers strikes_left to 1 and arms the timer, the second
    // lowers it to 0 and arms it again, and the third finds 0 and leaves the timer at rest.
    strikes_left += LIGHTNING_FOLLOWUPS;
    spawn_bolt();
  } else if (attack_type == "OrbFire") {
    start_fire();
  }
}

void Orb::spawn_bolt() {
  const engine::Vector2i pos = get_pos();
  // True when the orb is less than LIGHTNING_Y above the floor; only then does the bolt also push
  // it vertically.
  if (pos.y > -LIGHTNING_Y) {
    apply_force(Fixed::zero(), LIGHTNING_PUSH_FORCE);
    show_spawn_particle();
  }
  spawn_object(LIGHTNING_SCENE, pos.x, pos.y, false, {}, false);
  play_sound("Lightning");
  if (strikes_left > 0) {
    --strikes_left;
    strike_ticks_left = STRIKE_TICKS;
  }
  if (Wizard* w = wizard()) w->use_super_meter(LIGHTNING_DRAIN);
}

void Orb::start_fire() {
  // The timer is refilled before the check for a living fire object, so a restart keeps that
  // object instead of spawning a second one.
  fire_ticks_left = FIRE_TICKS;
  fire_direction_reversed = false;
  if (!fire_obj.empty() && obj_from_name(fire_obj)) return;
  if (sim::BaseObj* fire = spawn_object(FIRE_SCENE, 0, 0, false, {}, false)) fire_obj = fire->obj_name;
  fire_direction_x = last_push_x;
  fire_direction_y = last_push_y;
}

void Orb::push(Fixed fx, Fixed fy) {
  // A zero push is dropped entirely, so last_push keeps a usable direction for the fire.
  if (fx.is_zero() && fy.is_zero()) return;
  last_push_x = fx;
  last_push_y = fy;
  play_sound("Push");
  push_ticks = PUSH_TICKS;
  has_push_dir = true;
  push_dir_x = fx;
  push_dir_y = fy;
  show_spawn_particle();
}

void Orb::lock() {
  reset_momentum();
  locked = true;
  push_ticks = 0;
  show_spawn_particle();
  play_sound("Lock");
}

void Orb::unlock(bool effects) {
  locked = false;
  if (!effects) return;
  show_spawn_particle();
  play_sound("Unlock");
}

void Orb::reverse_fire_direction() {
  fire_direction_x = -fire_direction_x;
  fire_direction_y = -fire_direction_y;
  // Without this flag, the steering window in tick would overwrite the turned direction with
  // last_push.
  fire_direction_reversed = true;
}

// The result is the offset from the orb's centre to the rest point, not a position. The horizontal
// rest offset is mirrored by the wizard's facing. Without a wizard it is zero.
FixedVec2 Orb::get_target_pos() const {
  const Wizard* w = wizard();
  if (!w) return {};
  const FixedVec2 from = centre_of(*this);
  const FixedVec2 rest = centre_of(*w);
  return {rest.x + Fixed::from_int(REST_OFFSET_X * w->get_facing_int()) - from.x,
          rest.y + Fixed::from_int(REST_OFFSET_Y) - from.y};
}

FixedVec2 Orb::get_travel_dir() const {
  if (!wizard()) return {};
  const FixedVec2 offset = get_target_pos();
  return FixedMath::normalized_vec(offset.x, offset.y);
}

void Orb::travel_towards_creator() {
  // Fire replaces the homing flight: friction, the shove and the snap are all skipped. An orb that
  // has never been pushed has no direction, so it burns in place.
  if (on_fire()) {
    FixedVec2 step;
    if (!(last_push_x.is_zero() && last_push_y.is_zero()))
      step = FixedMath::normalized_vec_times(fire_direction_x, fire_direction_y, FIRE_MOVE_SPEED);
    move_directly(step.x, step.y);
    set_vel(step.x, step.y);
    return;
  }
  Wizard* w = wizard();
  if (!w) return;
  const FixedVec2 d = get_travel_dir();
  const FixedVec2 rest_offset = get_target_pos();
  const engine::Vector2i pos = get_pos();
  const engine::Vector2i centre = get_hurtbox_center();
  // On the floor the vertical speed is turned round and the vertical part of the shove is dropped,
  // so the remaining push ticks do not drive the orb down again.
  if (pos.y == 0) {
    const FixedVec2 vel = get_vel();
    set_vel(vel.x, -vel.y);
    push_dir_y = Fixed::zero();
  }
  apply_x_fric(FRIC);
  apply_y_fric(FRIC);
  apply_force(d.x * ACCEL_SPEED, d.y * ACCEL_SPEED);
  // Each push tick adds a tenth of the push. Speed is capped by PUSH_SPEED_LIMIT here, so the
  // forces are then applied without the ordinary limit.
  if (push_ticks > 0) {
    apply_force(push_dir_x / Fixed::from_int(10), push_dir_y / Fixed::from_int(10));
    limit_speed(PUSH_SPEED_LIMIT);
    apply_forces_no_limit();
  } else {
    apply_forces();
  }
  if (pos.y > FLOOR_LIFT_HEIGHT) apply_force(Fixed::zero(), -ACCEL_SPEED);
  // What is left to the rest point after this tick's motion (the body has moved; the snapshot not).
  const Fixed left_x =
      Fixed::from_int(centre.x) + rest_offset.x - Fixed::from_int(chara.get_x() + centre.x - pos.x);
  // This reduces to the offset before the move minus the distance moved. With centre.y -50, offset
  // 20, pos.y -40 and a body now at -37, it is -30 - (-47) = 17, which is 20 less the 3 moved.
  const Fixed left_y =
      Fixed::from_int(centre.y) + rest_offset.y - Fixed::from_int(chara.get_y() + centre.y - pos.y);
  if (FixedMath::vec_len(left_x, left_y) < SNAP_DISTANCE)
    set_pos(chara.get_x() + left_x.to_int_round(), chara.get_y() + left_y.to_int_round());
  if (const sim::BaseObj* target = get_opponent()) {
    const std::int64_t dx = target->get_pos().x - get_pos().x;
    // An opponent at the same x leaves the facing as it was.
    if (dx != 0) set_facing(dx > 0 ? 1 : -1);
  }
}

void Orb::tick() {
  BaseProjectile::tick();
  if (disabled) return;
  // spawn_bolt re-arms this timer while strikes remain, which is what keeps the series going.
  if (strike_ticks_left > 0 && --strike_ticks_left == 0) spawn_bolt();
  if (lock_cooldown > 0) --lock_cooldown;
  if (fire_ticks_left > 0) {
    // During the first FIRE_STEER_TICKS of a fire, its direction follows the newest push; after
    // that it stays fixed unless it is reversed.
    if (fire_ticks_left > FIRE_TICKS - FIRE_STEER_TICKS && !fire_direction_reversed) {
      fire_direction_x = last_push_x;
      fire_direction_y = last_push_y;
    }
    if (--fire_ticks_left == 0) stop_particles();
  }
  // Coming after the countdown, this removes the fire object in the same tick the timer reaches 0.
  if (!on_fire() && !fire_obj.empty()) {
    if (sim::BaseObj* fire = obj_from_name(fire_obj)) fire->disable();
    fire_obj.clear();
  }
}

void Orb::disable() {
  if (disabled) return;
  if (!fire_obj.empty()) {
    if (sim::BaseObj* fire = obj_from_name(fire_obj)) fire->disable();
    fire_obj.clear();
  }
  BaseProjectile::disable();
  // The wizard's slot is cleared only if it still names this orb, so a different orb recorded
  // there is left alone.
  if (Wizard* w = wizard(); w && w->orb_projectile == obj_name) w->orb_projectile.clear();
  show_spawn_particle();
}

void Orb::on_got_push_blocked() {
  unlock();
  reset_momentum();
  lock_cooldown = PUSH_BLOCK_LOCK_COOLDOWN;
  const Wizard* w = wizard();
  const sim::BaseObj* blocker = get_opponent();
  if (w && blocker) {
    const std::int64_t dx = w->get_pos().x - blocker->get_pos().x;
    // The side is the sign of the way from blocker to wizard: wizard at 30 and blocker at 100 give
    // dx -70 and side -1. Equal positions give 0 and no force.
    const std::int64_t side = (dx > 0) - (dx < 0);
    apply_force(PUSH_BACK_FORCE * Fixed::from_int(side), Fixed::zero());
  }
  if (current_state_name() == "Sword") reverse_fire_direction();
}

void Orb::hit_by(const sim::HitboxData& record) {
  // Throws leave the orb untouched. Other hits unlock it without the unlock particle and sound.
  if (record.throw_) return;
  unlock(false);
  const FixedVec2 force = get_knockback_force(record);
  apply_force(force.x * HIT_FORCE_MODIFIER, force.y * HIT_FORCE_MODIFIER);
  got_hit.emit();
}

void Orb::show_spawn_particle() { spawn_particle_effect_relative(std::string(SPAWN_PARTICLE)); }

// Covers each field that Orb adds to the base. Fixed values go in as raw integers; a new field
// that affects the simulation has to be added here too.
std::uint32_t Orb::state_hash() const {
  engine::Dictionary attacks;
  for (const auto& [tick, type] : triggered_attacks) attacks.set(tick, type);
  return engine::value_hash(
      engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()), attacks, frozen, locked,
                    lock_cooldown, push_ticks, has_push_dir, push_dir_x.raw(), push_dir_y.raw(), strikes_left,
                    strike_ticks_left, fire_ticks_left, fire_obj, last_push_x.raw(), last_push_y.raw(),
                    fire_direction_x.raw(), fire_direction_y.raw(), fire_direction_reversed});
}

}  // namespace characters::wizard
