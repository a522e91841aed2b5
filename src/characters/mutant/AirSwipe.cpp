/*
 * Replaces the vertical velocity with HIT_LIFT on a hit or a block, after the base handling, and
 * keeps the horizontal velocity.
 */
#include "characters/mutant/AirSwipe.h"

#include "characters/mutant/Mutant.h"

namespace characters::mutant {

void AirSwipe::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  BeastState::_on_hit_something(obj, hitbox);
  if (host) host->set_vel(host->get_vel().x, HIT_LIFT);
}

void AirSwipe::on_got_blocked() {
  BeastState::on_got_blocked();
  if (host) host->set_vel(host->get_vel().x, HIT_LIFT);
}

}  // namespace characters::mutant
