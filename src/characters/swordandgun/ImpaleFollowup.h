#pragma once
// The throw after a connected thrust: no drift in the air, gravity only late, and projectile
// invulnerability as it recovers.

#include <string>
#include <utility>

#include "sim/states/ThrowState.h"

namespace characters::swordandgun {

class ImpaleFollowup : public sim::ThrowState {
  STILLFRAME_NODE(ImpaleFollowup)

  ImpaleFollowup() = default;
  explicit ImpaleFollowup(std::string name) : ThrowState(std::move(name)) {}

  sim::StateResult _frame_0();
  sim::StateResult _frame_27();
  sim::StateResult _tick() override;
};

}  // namespace characters::swordandgun
