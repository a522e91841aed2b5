#pragma once
// The stinger: an attack on the idle state's rules (it falls when airborne), its hitbox from the scene.

#include <string>
#include <utility>

#include "sim/states/Idle.h"

namespace characters::swordandgun {

class Stinger : public sim::Idle {
  STILLFRAME_NODE(Stinger)

  Stinger() = default;
  explicit Stinger(std::string name) : Idle(std::move(name)) {}

  sim::StateResult _enter() override;
};

}  // namespace characters::swordandgun
