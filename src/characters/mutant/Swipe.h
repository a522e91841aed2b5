#pragma once
// The fast swipe: a quarter of the juke step during it; without initiative one tick more startup;
// aimed up or down it becomes "SwipeUp" or "SwipeDown".

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"

namespace characters::mutant {

class Swipe : public BeastState {
  STILLFRAME_NODE(Swipe)

  Swipe() = default;
  explicit Swipe(std::string name) : BeastState(std::move(name)) {}

  static constexpr bool IS_FAST_SWIPE = true;
  // The tick of extra startup was taken in this use.
  bool lagged = false;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
};

}  // namespace characters::mutant
