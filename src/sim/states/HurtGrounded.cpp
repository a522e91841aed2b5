#include "sim/states/HurtGrounded.h"

namespace sim {

void HurtGrounded::init() {
  CharacterHurtState::init();
  endless = true;
}
StateResult HurtGrounded::_enter() { return std::nullopt; }
StateResult HurtGrounded::_tick() { return std::nullopt; }

}  // namespace sim
