#pragma once
// The horizontal acid slash: a lunge on frame 10, none out of a neutral juke.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class AcidSlashH : public BeastState, public AcidSlashHConstants {
  STILLFRAME_NODE(AcidSlashH)

  AcidSlashH() = default;
  explicit AcidSlashH(std::string name) : BeastState(std::move(name)) {}

  Fixed force;

  sim::StateResult _frame_0();
  sim::StateResult _frame_10();
};

}  // namespace characters::mutant
