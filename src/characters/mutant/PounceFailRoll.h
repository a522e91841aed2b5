#pragma once
// A pounce that missed: the mutant tumbles on at half speed, is knocked down when it lands after
// tick 8, and slams into a stage wall it rolls into.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class PounceFailRoll : public BeastState, public PounceFailRollConstants {
  STILLFRAME_NODE(PounceFailRoll)

  PounceFailRoll() = default;
  explicit PounceFailRoll(std::string name) : BeastState(std::move(name)) {}

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
};

}  // namespace characters::mutant
