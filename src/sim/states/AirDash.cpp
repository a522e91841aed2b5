/*
 * Turns the x/y choice in the state data into one push on frame 0, then applies friction and
 * forces on each tick. _frame_0 also sets iasa_at and picks the retreat or the forward variant,
 * and _frame_1 reads the same direction again for its particle.
 */
#include "sim/states/AirDash.h"

#include <algorithm>

#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/states/MoveData.h"

namespace sim {

FixedVec2 AirDash::direction() const {
  const FixedVec2 xy = move_data::get_xy(data);
  return xy_to_dir(xy.x, xy.y);
}

StateResult AirDash::_frame_0() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  const FixedVec2 dir = direction();
  const FixedVec2 force{dir.x * speed, dir.y * speed};
  const bool in_combo = f->combo_count > 0;
  if (in_combo) {
    iasa_at = COMBO_IASA;
  } else {
    const Fixed length = FixedMath::vec_len(dir.x, dir.y);
    // Outside a combo a direction of length 1 gives 1 * 14 + 0 = 14, while length 0.5 gives 7 and
    // is raised to 9.
    iasa_at = std::max<std::int64_t>(
        (length * Fixed::from_int(MAX_IASA - MIN_IASA) + Fixed::from_int(MIN_IASA)).to_int_round(),
        NEUTRAL_MIN_IASA);
  }
  // The test on dir.x keeps a purely vertical dash from counting as backward.
  const bool backward = FixedMath::sign(force.x) == -f->get_facing_int() && dir.x != Fixed::zero();
  anim_name = backward ? backward_dash_name : forward_dash_name;
  if (backward && !in_combo) {
    backdash_iasa = true;
    beats_backdash = false;
    f->hitlag_ticks += BACKDASH_LAG_FRAMES;
    f->add_penalty(BACKDASH_SADNESS);
  } else {
    backdash_iasa = false;
    beats_backdash = true;
  }
  // Only negative y is weakened: -2.0 becomes -1.2, while 2.0 stays.
  f->apply_force(force.x, force.y < Fixed::zero() ? force.y * Y_MODIFIER : force.y);
  return std::nullopt;
}

StateResult AirDash::_frame_1() {
  if (!host || particle_scene.empty()) return std::nullopt;
  const engine::Vector2i offset = host->hurtbox_pos_relative();
  spawn_particle_relative(particle_scene, {Fixed::from_int(offset.x), Fixed::from_int(offset.y)},
                          direction());
  return std::nullopt;
}

StateResult AirDash::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->apply_x_fric(fric);
  f->apply_forces_no_limit();
  if (f->is_grounded() && f->combo_count == 0) {
    const FixedVec2 vel = f->get_vel();
    if (FixedMath::sign(vel.x) != f->get_opponent_dir()) f->set_vel(vel.x * GROUNDED_RETREAT_DAMPING, vel.y);
  }
  return std::nullopt;
}

}  // namespace sim
