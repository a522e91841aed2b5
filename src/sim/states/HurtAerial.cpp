#include "sim/states/HurtAerial.h"

namespace sim {

void HurtAerial::init() {
  CharacterHurtState::init();
  endless = true;
}
StateResult HurtAerial::_enter() { return std::nullopt; }
StateResult HurtAerial::_frame_1() { return std::nullopt; }
StateResult HurtAerial::_tick() { return std::nullopt; }
void HurtAerial::_exit() { bounce_frames = 0; }
void HurtAerial::begin_ground_bounce() {}

}  // namespace sim
