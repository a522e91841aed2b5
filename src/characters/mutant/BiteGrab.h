#pragma once
// The bite grab: creeps forward while it reaches; reversed, it waits 5 ticks first.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class BiteGrab : public BeastState, public BiteGrabConstants {
  STILLFRAME_NODE(BiteGrab)

  BiteGrab() = default;
  explicit BiteGrab(std::string name) : BeastState(std::move(name)) {}

  bool reversed = false;
  bool lag_decided = false;
  std::int64_t lag_left = 0;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
};

}  // namespace characters::mutant
