#pragma once
// The instant cancel: a super-bar cancel out of a landed hit or a running combo. It flashes the
// prediction effect on entry and then drifts (friction, gravity, forces).

#include <string>

#include "sim/states/SuperMove.h"

namespace sim {

class InstantCancel : public SuperMove {
  STILLFRAME_NODE(InstantCancel)

  static constexpr const char* EFFECT_SCENE = "res://fx/InstantCancelEffect";

  InstantCancel() = default;
  explicit InstantCancel(std::string name) : SuperMove(std::move(name)) {}

  StateResult _enter() override;
  StateResult _tick() override;
  bool is_usable() const override;

 protected:
  void play_cancel_effect();
};

}  // namespace sim
