#pragma once
// The nunchuk's whip wave; the parriable move's wave can be parried from its first tick.

#include <string>
#include <utility>

#include "sim/projectile/BaseProjectile.h"

namespace characters::stickman {

class WhipWave : public sim::BaseProjectile {
  STILLFRAME_NODE(WhipWave)

  WhipWave() = default;
  explicit WhipWave(std::string name) : BaseProjectile(std::move(name)) {}

  bool whip_parriable = false;
};

}  // namespace characters::stickman
