#pragma once
// The air swipe's shredding landing: the shared landing lag with a hitbox that scales the combo,
// except in a combo coming straight out of "GroundToAirSpin".

#include <string>
#include <utility>

#include "sim/states/Landing.h"

namespace characters::mutant {

class ShredLandCancel : public sim::Landing {
  STILLFRAME_NODE(ShredLandCancel)

  static constexpr const char* UNSCALED_AFTER = "GroundToAirSpin";

  ShredLandCancel() = default;
  explicit ShredLandCancel(std::string name) : Landing(std::move(name)) {}

  sim::StateResult _frame_0();
};

}  // namespace characters::mutant
