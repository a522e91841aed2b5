/*
 * A thrown gun spins until it connects, pops up, then fires at the opponent by itself after a
 * delay. Gun holds the flags (shot, lassoed, reeled) and does the shooting; GunSpin reads them
 * each tick to time the shot, open pickup and pull the gun home. Once reeled is set, the pop-up
 * and the automatic shot are both off.
 */
#include "characters/swordandgun/Gun.h"

#include "characters/HurtboxCentre.h"
#include "characters/swordandgun/Bullet.h"
#include "characters/swordandgun/Cowboy.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

// Null when the current state is not a GunSpin, so callers must check.
GunSpin* spin_of(sim::BaseObj& obj) { return dynamic_cast<GunSpin*>(obj.current_state()); }

}  // namespace

void Gun::init() {
  BaseProjectile::init();
  can_be_picked_up = false;
}

void Gun::shoot(sim::BaseObj& target) {
  const FixedVec2 to = centre_of(target);
  const FixedVec2 from = centre_of(*this);
  const FixedVec2 dir = FixedMath::normalized_vec(to.x - from.x, to.y - from.y);
  // The round is spawned on the target's hurtbox centre, not at the gun; the length of its path is
  // handed over separately in distance.
  const engine::Vector2i at = target.get_hurtbox_center();
  if (auto* round = dynamic_cast<Bullet*>(
          spawn_object(BULLET_SCENE, at.x, at.y, false, engine::Dictionary{{"x", at.x}, {"y", at.y}}))) {
    round->distance = FixedMath::vec_dist(from.x, from.y, to.x, to.y);
  }
  spawn_particle_effect(MUZZLE_FLASH_SCENE, from, dir);
  // Momentum is wiped first so the recoil is the same whatever the gun was doing; a shot to the
  // right pushes it left.
  reset_momentum();
  apply_force(-dir.x * RECOIL, -dir.y * RECOIL);
  play_sound("Shoot");
  play_sound("ShootBass");
  screen_bump(dir, Fixed::from_int(screenshake_amount), Fixed::from_text("0.25"));
  shot = true;
}

void Gun::reset_hitbox() {
  change_state("Spin");
  reeled = true;
}

// A block pops the gun up as a hit does, unless it has been reeled.
void Gun::on_got_blocked() {
  BaseProjectile::on_got_blocked();
  if (reeled) return;
  if (GunSpin* spin = spin_of(*this); spin && current_state_name() == "Spin") spin->pop_up();
}

std::uint32_t Gun::state_hash() const {
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()),
                                          can_be_picked_up, shot, lassoed, reeled});
}

sim::StateResult GunSpin::_enter() {
  if (auto* gun = dynamic_cast<Gun*>(host)) {
    gun->can_be_picked_up = false;
    gun->set_grounded(false);
  }
  apply_grav = true;
  hit_someone = false;
  return std::nullopt;
}

sim::StateResult GunSpin::_tick() {
  auto* gun = dynamic_cast<Gun*>(host);
  if (!gun) return std::nullopt;
  Cowboy* cowboy = cowboy_owner(*gun);
  if (!gun->is_grounded())
    gun->sprite_rotation = gun->sprite_rotation + FixedMath::deg2rad(Fixed::from_int(45));
  // shot is set further down in this method, so this line opens pickup on the tick after firing at
  // the latest.
  if (gun->shot) gun->can_be_picked_up = true;
  if (hit_someone && !gun->shot && !gun->reeled) {
    // The match is exact, so there is a single chance to fire: with a hit at tick 5 and a delay of
    // 10, only tick 15 counts, and having no bullets then means no shot.
    if (current_tick == hit_frame + SHOOT_FRAMES_AFTER_HITTING && cowboy && cowboy->bullets_left > 0) {
      cowboy->use_bullet();
      if (sim::Fighter* target = cowboy->opponent()) gun->shoot(*target);
    }
  }
  if (current_tick == hit_frame + SHOOT_FRAMES_AFTER_HITTING + PICKUP_TICKS_AFTER_SHOOT && gun->shot)
    gun->can_be_picked_up = true;
  if (gun->reeled && current_tick > 2) gun->can_be_picked_up = true;
  if (gun->is_grounded()) {
    // A reeled gun gets no early pickup from touching the floor; it waits for tick 3 by the rule
    // above.
    if (!gun->reeled) gun->can_be_picked_up = true;
    pull = true;
  }
  const std::int64_t vel_sign = FixedMath::sign(gun->get_vel().x);
  for (sim::ObjectHitbox* box : gun->get_active_hitboxes()) {
    // Horizontal knockback is set against the gun's travel: moving right gives -1, and no
    // horizontal speed gives 0.
    if (auto* hitbox = dynamic_cast<sim::Hitbox*>(&box->hitbox_node()))
      hitbox->dir_x = Fixed::from_int(-vel_sign);
  }
  if (gun->shot) pull = true;
  // The lasso has no pull until the gun has landed or fired.
  if (pull && gun->lassoed && cowboy) {
    const FixedVec2 to = centre_of(*cowboy);
    const FixedVec2 from = centre_of(*gun);
    const FixedVec2 force = FixedMath::normalized_vec_times(to.x - from.x, to.y - from.y, BOOMERANG_SPEED);
    gun->apply_force(force.x, force.y);
    // Far away, a direct step is added to the force to close the gap faster; within
    // DIRECT_MOVE_DIST the force works alone.
    if (FixedMath::vec_dist(from.x, from.y, to.x, to.y) > DIRECT_MOVE_DIST) {
      const FixedVec2 step =
          FixedMath::normalized_vec_times(to.x - from.x, to.y - from.y, DIRECT_MOVE_PER_FRAME);
      gun->move_directly(step.x, step.y);
    }
    apply_grav = false;
  }
  return std::nullopt;
}

void GunSpin::_exit() {
  if (auto* gun = dynamic_cast<Gun*>(host)) {
    gun->sprite_rotation = Fixed::zero();
    gun->can_be_picked_up = true;
  }
}

void GunSpin::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  auto* gun = dynamic_cast<Gun*>(host);
  if (gun && !gun->reeled && dynamic_cast<sim::Fighter*>(&obj)) {
    // Stored before the pop-up because the shot and pickup delays in _tick are counted from it.
    hit_frame = current_tick;
    pop_up();
  }
  ObjectState::_on_hit_something(obj, hitbox);
}

void GunSpin::pop_up() {
  auto* gun = dynamic_cast<Gun*>(host);
  if (!gun) return;
  gun->turn_around();
  gun->reset_momentum();
  // With momentum cleared, this purely vertical force sends the gun straight up from where it
  // struck.
  gun->apply_force(Fixed::zero(), POP_UP_FORCE);
  hit_someone = true;
  gun->can_be_picked_up = false;
}

}  // namespace characters::swordandgun
