#include "sim/states/GetupState.h"

#include "sim/fighter/Fighter.h"

namespace sim {

StateResult GetupState::_frame_0() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->start_invulnerability();
  f->colliding_with_opponent = true;
  return std::nullopt;
}

// The invulnerability ends with the shared exit of every state.
void GetupState::_exit() {
  if (Fighter* f = fighter()) f->start_wakeup_throw_immunity();
}

}  // namespace sim
