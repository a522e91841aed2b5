#pragma once
// The whip wave's flight: a projectile parry window from frame 4, at once for a parriable wave.

#include <string>
#include <utility>

#include "sim/projectile/DefaultFireball.h"

namespace characters::stickman {

class WhipWaveDefault : public sim::DefaultFireball {
  STILLFRAME_NODE(WhipWaveDefault)

  WhipWaveDefault() = default;
  explicit WhipWaveDefault(std::string name) : DefaultFireball(std::move(name)) {}

  sim::StateResult _enter() override;
  sim::StateResult _frame_4();
};

}  // namespace characters::stickman
