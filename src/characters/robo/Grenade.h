#pragma once
// The grenade throw: one grenade at a time, thrown along the move's vector ({x, y}, -100..100).

#include <string>
#include <utility>

#include "characters/robo/RobotState.h"

namespace characters::robo {

class Grenade : public RobotState {
  STILLFRAME_NODE(Grenade)

  Grenade() = default;
  explicit Grenade(std::string name) : RobotState(std::move(name)) {}

  sim::StateResult _enter() override;
  void _exit() override;
  void process_projectile(sim::BaseObj& projectile) override;
  bool is_usable() const override;

  // The throw vector from the move's data, each part clamped to -100..100.
  sim::FixedVec2 throw_vector() const;
};

}  // namespace characters::robo
