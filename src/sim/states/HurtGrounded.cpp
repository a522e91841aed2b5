/*
 * Turns a hit on the ground into a sideways push and a timed loss of control. Entry settles
 * hitstun, wall slam and force once from the hit record. Each tick then slides the fighter at
 * height 0, gives a wall slam precedence over recovery, and compares the tick with the hitstun.
 */
#include "sim/states/HurtGrounded.h"

#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/HitboxType.h"

namespace sim {

void HurtGrounded::init() {
  CharacterHurtState::init();
  // Hitstun, not the animation, decides how long the state lasts.
  endless = true;
}

StateResult HurtGrounded::_enter() {
  can_act = false;
  set_animation(grounded_hurt_animation());
  hitstun = global_hitstun_modifier(hitbox.hitstun_ticks + hitstun_modifier(hitbox));
  wall_slam = wall_slam_allowed();
  take_counter_hit();

  Fighter* f = fighter();
  if (!f) return std::nullopt;
  const Fixed x_dir = get_x_dir(hitbox);
  face_against(x_dir);
  const FixedVec2 dir = knockback_dir(x_dir, hitbox.dir_y);
  FixedVec2 force = FixedMath::normalized_vec_times(dir.x, dir.y, hitbox.knockback);
  // Dropped after normalizing, so steep hits push less: direction (0.6, 0.8) with knockback 10
  // leaves 6 sideways.
  force.y = Fixed::zero();
  const Fixed di_factor = DI_STRENGTH * hitbox.di_modifier;
  FixedVec2 di{f->get_scaled_di(f->current_di).x * di_factor, Fixed::zero()};
  if (hitbox.hitbox_type == HitboxType::Burst) {
    di = {};
  } else {
    // Burst hits skip this shaving and the knockback modifier, and their push has no di in it.
    hitstun = di_shave_hitstun(hitstun, dir.x, Fixed::zero());
    force.x = force.x * f->knockback_taken_modifier;
  }
  if (f->braced_attack) hitstun = brace_shave_hitstun(hitstun);
  // Pressed against a wall with no slam to come, the knockback has nowhere to go.
  if (f->touching_wall && !wall_slam) force.x = Fixed::zero();
  f->apply_force(force.x + di.x, force.y + di.y);
  if (dizzy) f->start_throw_invulnerability();
  return std::nullopt;
}

StateResult HurtGrounded::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->set_y(0);
  f->apply_x_fric(GROUND_FRIC);
  f->apply_forces_no_limit();
  f->update_grounded();
  if (wall_slam) {
    const BOUNCE wall = wall_hit();
    if (wall != BOUNCE::NO_BOUNCE) {
      queue_state_change(WALL_SLAM_STATE, static_cast<std::int64_t>(wall));
      return std::nullopt;
    }
  }
  // With a hitstun of 20, tick 20 opens the turn and the next tick returns fallback_state.
  if (current_tick < hitstun) return std::nullopt;
  if (can_act) return fallback_state;
  enable_interrupt();
  can_act = true;
  return std::nullopt;
}

}  // namespace sim
