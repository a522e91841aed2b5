/*
 * Readies a fighter for being held: no ground snapping, no collision between the two fighters, and
 * invulnerability.
 */
#include "sim/states/Grabbed.h"

#include "sim/fighter/Fighter.h"

namespace sim {

void Grabbed::on_ready() {
  CharacterState::on_ready();
  is_hurt_state = true;
}

StateResult Grabbed::_enter() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->set_snap_to_ground(false);
  f->colliding_with_opponent = false;
  Fighter* other = f->opponent();
  if (other) other->colliding_with_opponent = false;
  f->on_grabbed();
  f->start_invulnerability();
  StateInterface* other_state = other ? other->current_state() : nullptr;
  // The opponent is already in this state too, so this one entry queues the way out for both.
  if (other_state && other_state->get_name() == GRABBED_STATE) {
    queue_state_change(std::string(WAIT));
    other_state->queue_state_change(std::string(WAIT));
  }
  return std::nullopt;
}

void Grabbed::_exit() {
  // Undoes the switch made in _enter.
  if (host) host->set_snap_to_ground(true);
}

}  // namespace sim
