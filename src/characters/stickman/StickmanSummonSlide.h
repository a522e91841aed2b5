#pragma once
// The slide kicker in the air: it falls under its own physics and kicks ("Slide") on landing.

#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/state/ObjectState.h"

namespace characters::stickman {

class StickmanSummonSlide : public sim::ObjectState {
  STILLFRAME_NODE(StickmanSummonSlide)

  StickmanSummonSlide() = default;
  explicit StickmanSummonSlide(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _frame_1();
  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
