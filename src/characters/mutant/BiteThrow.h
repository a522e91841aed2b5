#pragma once
// The bite throw: a combo after it is prorated at least 3, and it poisons; a second poisoning while
// one is live restarts that one instead.

#include <string>
#include <utility>

#include "characters/mutant/MutantConstants.h"
#include "sim/states/ThrowState.h"

namespace characters::mutant {

class BiteThrow : public sim::ThrowState, public BiteThrowConstants {
  STILLFRAME_NODE(BiteThrow)

  BiteThrow() = default;
  explicit BiteThrow(std::string name) : ThrowState(std::move(name)) {}

  sim::StateResult _frame_0();
  void process_projectile(sim::BaseObj& projectile) override;
};

}  // namespace characters::mutant
