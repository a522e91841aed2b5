#pragma once
// The wall trick: a leap backward and up toward a wall, then the pounce its data chose. Data: an
// eight-way {x, y} (each -1, 0 or 1); none counts as (1, 0). Level data leaps long and flat and
// pounces straight ("WallTrickFollowup"), a diagonal pounces diagonally ("WallTrickFollowup2"),
// straight up or down pounces downward ("WallTrickFollowup3"; down also cuts the leap short).
// With its back already to a wall it leaps AIR_ADVANTAGE ticks sooner.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class WallTrick : public BeastState, public WallTrickConstants {
  STILLFRAME_NODE(WallTrick)

  WallTrick() = default;
  explicit WallTrick(std::string name) : BeastState(std::move(name)) {}

  std::int64_t advantage = 0;
  bool level = true;  // the first set of leap constants
  bool down = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_2();
  sim::StateResult _frame_8();
  sim::StateResult _tick() override;
  void _exit() override;

  // The followup the data {x, y} chooses.
  static std::string followup_for(std::int64_t x, std::int64_t y);
};

}  // namespace characters::mutant
