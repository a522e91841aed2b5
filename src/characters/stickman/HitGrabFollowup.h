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
  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;

 private:
  // The throw's release is its hit: the bleed rule is applied once, on the tick it lands.
  void on_landed();
  bool landed_ = false;
};

}  // namespace characters::stickman
