/*
 * Drives a roll: _enter reads the direction from the move data, picks the pose and length and
 * gives the first push, then _tick adds a steady acceleration under ground or air friction. Throw
 * and projectile invulnerability start on entry, general invulnerability at frame 2, or already at
 * frame 0 for a tech roll, and _frame_10 ends them all. The no_invuln flag withholds only the
 * general kind.
 */
#include "sim/states/RollDodge.h"

#include <algorithm>

#include "sim/fighter/Fighter.h"
#include "sim/states/MoveData.h"

namespace sim {

bool RollDodge::invulnerable_roll() const { return !move_data::get_flag(data, "no_invuln"); }

StateResult RollDodge::_enter() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->on_roll_started();
  back = false;
  // Set for ground rolls as well; is_usable looks at it only in the air.
  f->used_air_dodge = true;
  const Fixed x = Fixed::from_int(move_data::get_int(data, "x").value_or(0));
  force = {x * speed, Fixed::zero()};
  accel = {x * accel_speed, Fixed::zero()};
  const bool facing_right = f->get_facing_int() > 0;
  // Back means against the facing. A missing or zero x gives no force at all and counts as a
  // forward roll.
  back = facing_right ? force.x < Fixed::zero() : force.x > Fixed::zero();
  if (back) {
    anim_name = "RollBackward";
    // Only the first push shrinks: at the default speed 8.5 * 0.3 = 2.55. The acceleration
    // computed above stays as it was.
    force.x = force.x * BACK_ROLL_FORCE;
    anim_length = BACK_ROLL_LENGTH;
    iasa_at = BACK_ROLL_LENGTH;
  } else {
    anim_name = "RollForward";
    anim_length = FORWARD_ROLL_LENGTH;
    iasa_at = FORWARD_ROLL_LENGTH;
  }
  f->apply_force(force.x, force.y);
  f->start_throw_invulnerability();
  f->start_projectile_invulnerability();
  f->start_roll_projectile_invulnerability();
  return std::nullopt;
}

StateResult RollDodge::_frame_0() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (tech) {
    if (invulnerable_roll()) f->start_invulnerability();
    f->colliding_with_opponent = false;
  }
  // A roll in the air also uses up one air movement; the clamp keeps the count from going below
  // zero.
  if (!f->is_grounded()) f->air_movements_left = std::max<std::int64_t>(f->air_movements_left - 1, 0);
  return std::nullopt;
}

StateResult RollDodge::_frame_1() {
  if (Fighter* f = fighter()) f->colliding_with_opponent = false;
  return std::nullopt;
}

StateResult RollDodge::_frame_2() {
  if (Fighter* f = fighter(); f && invulnerable_roll()) f->start_invulnerability();
  return std::nullopt;
}

StateResult RollDodge::_frame_10() {
  if (Fighter* f = fighter()) {
    f->end_invulnerability();
    f->end_throw_invulnerability();
    f->end_projectile_invulnerability();
    f->end_roll_projectile_invulnerability();
  }
  return std::nullopt;
}

StateResult RollDodge::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  custom_x_fric = f->is_grounded() ? GROUND_FRIC : AIR_FRIC;
  f->colliding_with_opponent = false;
  f->apply_force(accel.x, accel.y);
  return std::nullopt;
}

bool RollDodge::is_usable() const {
  const Fighter* f = fighter();
  if (!f || !CharacterState::is_usable()) return false;
  return f->is_grounded() || !f->used_air_dodge;
}

}  // namespace sim
