/*
 * Scales the incoming velocity once on entry by VEL_MUL, then watches for a landing or a wall
 * before the shared beast step runs.
 */
#include "characters/mutant/PounceFailRoll.h"

#include "characters/mutant/WallTrickFollowup.h"
#include "sim/fighter/Fighter.h"

namespace characters::mutant {

sim::StateResult PounceFailRoll::_enter() {
  if (sim::Fighter* f = fighter()) f->set_vel(f->get_vel().x * VEL_MUL, f->get_vel().y * VEL_MUL);
  return BeastState::_enter();
}

sim::StateResult PounceFailRoll::_tick() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (f->is_grounded() && current_tick > KNOCKDOWN_TICK) return std::string("Knockdown");
  const Fixed vx = f->get_vel().x;
  const std::int64_t moving = vx > Fixed::zero() ? 1 : (vx < Fixed::zero() ? -1 : 0);
  // The wall has to lie on the side of travel: wall 1 with vx below zero compares 1 to -1, and the
  // roll goes on.
  if (const std::int64_t wall = f->touching_which_wall(); wall != 0 && wall == moving)
    queue_state_change("WallSlam", engine::Variant(wall_bounce(wall)));
  return BeastState::_tick();
}

}  // namespace characters::mutant
