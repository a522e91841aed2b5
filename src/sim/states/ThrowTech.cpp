/*
 * Frame 0 starts invulnerability and sets the facing, frame 1 makes the push back, and the tick
 * applies gravity, friction and forces to carry it on.
 */
#include "sim/states/ThrowTech.h"

#include "sim/fighter/Fighter.h"

namespace sim {

StateResult ThrowTech::_frame_0() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->reverse_state = false;
  f->start_invulnerability();
  // A direction of 0 names no side, so the old facing stays.
  if (const std::int64_t toward = f->get_opponent_dir(); toward != 0) f->set_facing(toward);
  return std::nullopt;
}

StateResult ThrowTech::_frame_1() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->update_data();
  f->move_directly_relative(-PUSH_BACK_DISTANCE, 0);
  f->apply_force_relative(PUSH_BACK_FORCE, Fixed::zero());
  return std::nullopt;
}

StateResult ThrowTech::_tick() {
  if (!host) return std::nullopt;
  host->apply_grav();
  host->apply_fric();
  host->apply_forces();
  return std::nullopt;
}

}  // namespace sim
