/*
 * Carries the mutant along a fixed vector by moving its position, not its velocity. _enter() turns
 * the data into move_vec and aims the boxes, frame 6 sets moving, and from then on _tick() applies
 * the vector until a landing or the end of the state. _exit() turns the vector into velocity.
 */
#include "characters/mutant/TwistAttack.h"

#include "characters/mutant/MoveData.h"
#include "characters/mutant/Mutant.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/hurtbox/LimbHurtbox.h"

namespace characters::mutant {

namespace {

const Fixed HUNDRED = Fixed::from_int(100);

}  // namespace

// u is in screen space, while box positions and knockback are relative to facing, hence the factor
// f. With facing -1 and u = (-1, 0), the rotation turns HITBOX_X into -HITBOX_X and f brings it
// back to HITBOX_X, in the direction of the lunge.
void TwistAttack::aim(sim::FixedVec2 u, std::int64_t facing) {
  const Fixed angle = sim::FixedMath::vec_to_angle(u.x, u.y);
  const Fixed f = Fixed::from_int(facing);
  const sim::FixedVec2 hurt = sim::FixedMath::rotate_vec(HURTBOX_X, Fixed::zero(), angle);
  const sim::FixedVec2 hit = sim::FixedMath::rotate_vec(HITBOX_X, Fixed::zero(), angle);
  for (sim::LimbHurtbox* limb : limb_hurtboxes) {
    limb->x = (hurt.x * f).to_int_round();
    limb->y = hurt.y.to_int_round() + PIVOT_Y;
  }
  // Knockback never drives the opponent into the floor.
  const Fixed kb_x = u.x * f;
  // A u of (0.6, 0.8) knocks back along (0.6, 0); the vector is not stretched back to length one
  // here.
  const Fixed kb_y = u.y > Fixed::zero() ? Fixed::zero() : u.y;
  for (sim::Hitbox* box : all_hitbox_nodes) {
    box->x = (hit.x * f).to_int_round();
    box->y = hit.y.to_int_round() + PIVOT_Y;
    box->dir_x = kb_x;
    box->dir_y = kb_y;
    box->vacuum = false;
  }
}

sim::StateResult TwistAttack::_enter() {
  moving = false;
  const Fixed x = Fixed::from_int(data_part(data, "x"));
  const Fixed y = Fixed::from_int(data_part(data, "y"));
  // Data (60, -80) becomes (0.6, -0.8). The length is kept, so data (50, 0) lunges at half of
  // MOVE_SPEED.
  const sim::FixedVec2 u{x / HUNDRED, y / HUNDRED};
  move_vec = {u.x * MOVE_SPEED, u.y * MOVE_SPEED};
  if (auto* m = dynamic_cast<Mutant*>(fighter())) {
    const Fixed seen_x = move_vec.x * Fixed::from_int(m->get_facing_int());
    m->twist_sprite_rotation = sim::FixedMath::vec_to_angle(seen_x, move_vec.y);
    aim(u, m->get_facing_int());
  }
  return BeastState::_enter();
}

sim::StateResult TwistAttack::_frame_0() {
  allow_framecheat = true;
  next_state_on_hold = false;
  return std::nullopt;
}

sim::StateResult TwistAttack::_frame_6() {
  moving = true;
  return std::nullopt;
}

sim::StateResult TwistAttack::_frame_10() {
  if (auto* m = dynamic_cast<Mutant*>(fighter())) {
    m->twist_sprite_visible = true;
    m->twist_sprite_frame = 0;
    // Clearing momentum does not stop the lunge, which moves the position directly.
    m->reset_momentum();
  }
  return std::nullopt;
}

sim::StateResult TwistAttack::_frame_25() {
  allow_framecheat = false;
  next_state_on_hold = true;
  next_state_on_hold_on_opponent_turn = true;
  return std::nullopt;
}

sim::StateResult TwistAttack::_tick() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (moving) {
    f->move_directly(move_vec.x, move_vec.y);
    // The downward test lets a level or rising lunge pass along the floor without being cut into a
    // landing.
    if (current_tick > LAND_AFTER_TICK && f->is_grounded() && move_vec.y > Fixed::zero())
      return std::string("Landing");
  } else {
    f->apply_grav_custom(custom_grav, custom_grav_max_fall_speed);
  }
  f->apply_fric();
  f->apply_forces();
  return BeastState::_tick();
}

void TwistAttack::_exit() {
  if (auto* m = dynamic_cast<Mutant*>(fighter())) {
    // A use left before frame 6 has no lunge speed to hand over, so its velocity is not replaced.
    if (moving) m->set_vel(move_vec.x, move_vec.y);
    m->twist_sprite_visible = false;
  }
  BeastState::_exit();
}

}  // namespace characters::mutant
