/*
 * Carries a fighter through an airborne hit, from launch to recovery or landing. _enter turns the
 * hit into hitstun and a launch force; _tick then moves the fighter and handles walls, then the
 * ground, then the end of hitstun. A ground bounce can start on entry or on touchdown, and
 * begin_ground_bounce edits this state's hitbox for both. bounce_frames holds the fighter on the
 * floor meanwhile, and ground_bounced stops a second bounce on touchdown.
 */
#include "sim/states/HurtAerial.h"

#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/HitboxType.h"

namespace sim {

void HurtAerial::init() {
  CharacterHurtState::init();
  // Hitstun, not the animation, decides how long the state lasts.
  endless = true;
}

StateResult HurtAerial::_enter() {
  ground_bounced = false;
  can_act = false;
  bounce_frames = 0;
  knockdown = hitbox.knockdown;
  hard_knockdown = hitbox.hard_knockdown;
  wall_slam = wall_slam_allowed();
  // The hit's own modifier is added before the global one is applied to the sum.
  hitstun = global_hitstun_modifier(hitbox.hitstun_ticks + hitstun_modifier(hitbox));
  take_counter_hit();

  Fighter* f = fighter();
  if (!f) return std::nullopt;
  // Positive y points down. This must run before the direction and force are worked out, since it
  // flips dir_y and scales the knockback they use.
  if (hitbox.ground_bounce && f->is_grounded() && hitbox.dir_y > Fixed::zero()) begin_ground_bounce();

  const FixedVec2 dir = knockback_dir(get_x_dir(hitbox), hitbox.dir_y);
  FixedVec2 force = FixedMath::normalized_vec_times(dir.x, dir.y, hitbox.knockback);
  face_against(dir.x);
  FixedVec2 di = f->get_scaled_di(f->current_di);
  const Fixed di_factor = DI_STRENGTH * hitbox.di_modifier;
  di = {di.x * di_factor, di.y * di_factor};
  // A burst ignores the player's steering and keeps its full hitstun and knockback.
  if (hitbox.hitbox_type == HitboxType::Burst) {
    di = {};
  } else {
    hitstun = di_shave_hitstun(hitstun, dir.x, hitbox.dir_y);
    force = {force.x * f->knockback_taken_modifier, force.y * f->knockback_taken_modifier};
  }
  // The steering is added after the knockback modifier, so that modifier does not scale it.
  f->apply_force(force.x + di.x, force.y + di.y);
  // Off the ground, so that the first tick does not count as a landing.
  f->move_directly(std::int64_t{0}, std::int64_t{-1});
  set_animation("HurtAerial");
  return std::nullopt;
}

StateResult HurtAerial::_frame_1() {
  const Fighter* f = fighter();
  if (f && f->braced_attack) hitstun = brace_shave_hitstun(hitstun);
  return std::nullopt;
}

void HurtAerial::begin_ground_bounce() {
  hitbox.dir_y = -hitbox.dir_y;
  hitbox.knockback = hitbox.knockback * hitbox.ground_bounce_knockback_modifier;
  bounce_frames = BOUNCE_FRAMES;
  ground_bounced = true;
  store_hitbox();
  if (Fighter* f = fighter()) {
    f->play_sound("HitBass");
    f->play_sound("GroundBounce");
  }
}

StateResult HurtAerial::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  const bool held = f->is_grounded() && bounce_frames > 0;
  set_animation(held ? "Knockdown" : "HurtAerial");

  f->apply_x_fric(AIR_FRIC);
  f->apply_grav_custom(HIT_GRAV, HIT_FALL_SPEED);
  f->apply_forces_no_limit();
  // Landing is seen on the tick of touchdown, while v still holds the speed of the fall.
  f->update_grounded();

  const FixedVec2 v = f->get_vel();
  const BoxAabb c = f->get_collision_box();
  // Walls are not tested during hitlag or while a bounce holds the fighter down.
  const BOUNCE wall = (f->hitlag_ticks > 0 || held) ? BOUNCE::NO_BOUNCE : wall_hit();
  if (wall != BOUNCE::NO_BOUNCE) {
    if (wall_slam) {
      queue_state_change(WALL_SLAM_STATE, static_cast<std::int64_t>(wall));
      return std::nullopt;
    }
    f->hitlag_ticks = WALL_BOUNCE_HITLAG;
    f->play_sound("Block");
    f->set_vel(v.x * BOUNCE_FACTOR, v.y);
    // Uses the speed from before the bounce, as v is a copy taken earlier.
    if (FixedMath::vec_len(v.x, v.y) > Fixed::from_int(BOUNCE_PARTICLE_SPEED)) {
      const bool left = wall == BOUNCE::LEFT_WALL;
      const Fixed centre_y = Fixed::from_int((c.y1 + c.y2) / 2);
      f->spawn_particle_effect(BOUNCE_PARTICLE, {Fixed::from_int(left ? c.x1 : c.x2), centre_y},
                               {Fixed::zero(), left ? Fixed::one() : -Fixed::one()});
    }
  }

  if (bounce_frames > 0) {
    f->set_y(0);
    // When the count runs out, the fighter is lifted to y = -1, off the floor.
    if (--bounce_frames == 0) f->set_y(-1);
  } else if (f->is_grounded() && v.y >= Fixed::zero()) {
    if (hitbox.air_ground_bounce && !ground_bounced) {
      begin_ground_bounce();
      // The fall is mirrored: a downward speed of 12 becomes 12 upwards.
      f->set_vel(v.x, -v.y);
    } else if (current_tick > hitbox.minimum_grounded_frames) {
      // Zero health forces a knockdown even when the hit itself had none.
      if (knockdown || f->hp <= 0) return hard_knockdown ? HARD_KNOCKDOWN_STATE : KNOCKDOWN_STATE;
      return LANDING_STATE;
    } else if (current_tick > 0) {
      set_animation(grounded_hurt_animation());
    }
  } else {
    set_animation("HurtAerial");
  }
  f->update_grounded();

  // Such a hit holds the fighter past its hitstun until it lands, unless it has bounced.
  const bool extended = hitbox.knockdown_extends_hitstun && knockdown && !ground_bounced;
  if (extended || current_tick <= hitstun) return std::nullopt;
  // With a hitstun of 20, tick 21 opens the interrupt and the next tick leaves, provided health
  // remains.
  if (can_act && f->hp > 0) return fallback_state;
  // A knocked-out fighter stays until it lands into a knockdown.
  enable_interrupt();
  can_act = true;
  return std::nullopt;
}

void HurtAerial::_exit() { bounce_frames = 0; }

}  // namespace sim
