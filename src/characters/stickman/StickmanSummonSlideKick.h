#pragma once
// The slide kicker's kick ("Slide"): 40 ticks of sliding, then it is gone and the summon is the
// ninja's again.

#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/state/ObjectState.h"

namespace characters::stickman {

class StickmanSummonSlideKick : public sim::ObjectState, public SummonSlideKickConstants {
  STILLFRAME_NODE(StickmanSummonSlideKick)

  StickmanSummonSlideKick() = default;
  explicit StickmanSummonSlideKick(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
