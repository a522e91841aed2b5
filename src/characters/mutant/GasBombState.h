#pragma once
// The gas bomb move: one bomb at a time, and none in the turn right after a bloom.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class GasBombState : public BeastState, public GasBombStateConstants {
  STILLFRAME_NODE(GasBombState)

  GasBombState() = default;
  explicit GasBombState(std::string name) : BeastState(std::move(name)) {}

  bool is_usable() const override;
  void process_projectile(sim::BaseObj& projectile) override;
};

}  // namespace characters::mutant
