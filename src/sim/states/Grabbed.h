#pragma once
// Held by a throw: the thrower's throw state places the fighter every tick and lets it go with its
// release hit, or the thrower lets go (release_opponent, into "Fall"). Two fighters that grab each
// other in one tick both return to "Wait".

#include "sim/states/CharacterState.h"

namespace sim {

class Grabbed : public CharacterState {
  STILLFRAME_NODE(Grabbed)

  static constexpr const char* GRABBED_STATE = "Grabbed";

  Grabbed() = default;
  explicit Grabbed(std::string name) : CharacterState(std::move(name)) {}

  StateResult _enter() override;
  void _exit() override;

 protected:
  void on_ready() override;
};

}  // namespace sim
