#pragma once
// The caustic spike move: pushed out ahead along the aim; in a ground combo it lags 4 ticks, in an
// air combo it skips ahead and is interruptible early.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class CausticSpikeState : public BeastState, public CausticSpikeStateConstants {
  STILLFRAME_NODE(CausticSpikeState)

  CausticSpikeState() = default;
  explicit CausticSpikeState(std::string name) : BeastState(std::move(name)) {}

  std::int64_t lag_left = 0;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  void process_projectile(sim::BaseObj& projectile) override;
};

}  // namespace characters::mutant
