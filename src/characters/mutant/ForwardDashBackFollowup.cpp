/*
 * Turns collision with the opponent off on frame 0; a block turns it back on and clears the
 * momentum, so the mutant stops there.
 */
#include "characters/mutant/ForwardDashBackFollowup.h"

#include "sim/fighter/Fighter.h"

namespace characters::mutant {

sim::StateResult ForwardDashBackFollowup::_frame_0() {
  if (sim::Fighter* f = fighter()) f->colliding_with_opponent = false;
  return std::nullopt;
}

void ForwardDashBackFollowup::on_got_blocked() {
  BeastState::on_got_blocked();
  if (sim::Fighter* f = fighter()) {
    f->colliding_with_opponent = true;
    f->reset_momentum();
  }
}

}  // namespace characters::mutant
