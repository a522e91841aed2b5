#pragma once
// The rising acid slash: forward and up on frame 9, straight up in its "AcidSlashJUp" variant, weaker
// in the air.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class AcidSlashJ : public BeastState, public AcidSlashJConstants {
  STILLFRAME_NODE(AcidSlashJ)

  AcidSlashJ() = default;
  explicit AcidSlashJ(std::string name) : BeastState(std::move(name)) {}

  bool up = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_9();
};

}  // namespace characters::mutant
