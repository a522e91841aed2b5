#pragma once
// The overhead claw: creeps forward through its swing, untouchable by projectiles meanwhile.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class OverheadClaw : public BeastState, public OverheadClawConstants {
  STILLFRAME_NODE(OverheadClaw)

  OverheadClaw() = default;
  explicit OverheadClaw(std::string name) : BeastState(std::move(name)) {}

  sim::StateResult _frame_4();
  sim::StateResult _frame_13();
  sim::StateResult _tick() override;
};

}  // namespace characters::mutant
