#pragma once
// The mutant's throw: shorter, and grounded for 3 frames, out of a neutral juke.

#include <string>
#include <utility>

#include "characters/mutant/MutantConstants.h"
#include "sim/states/ThrowState.h"

namespace characters::mutant {

class MutantThrow : public sim::ThrowState, public MutantThrowConstants {
  STILLFRAME_NODE(MutantThrow)

  MutantThrow() = default;
  explicit MutantThrow(std::string name) : ThrowState(std::move(name)) {}

  std::int64_t own_length = -1;

  sim::StateResult _enter() override;
  sim::StateResult _frame_1();
};

}  // namespace characters::mutant
