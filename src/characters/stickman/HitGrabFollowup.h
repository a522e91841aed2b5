#pragma once
// The lunge grab's throw: its hit starts the bleed when the lunge grab is the combo's only one.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/ThrowState.h"

namespace characters::stickman {

class HitGrabFollowup : public sim::ThrowState {
  STILLFRAME_NODE(HitGrabFollowup)

  HitGrabFollowup() = default;
  explicit HitGrabFollowup(std::string name) : ThrowState(std::move(name)) {}

  sim::StateResult _frame_0();
  sim::StateResult _frame_6();
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

}  // namespace characters::stickman
