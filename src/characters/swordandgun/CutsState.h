#pragma once
// Opens (or, with `end`, closes) the 1000 Cuts install. Opening spends exactly one bar whatever the
// move's super level; the install object appears at tick 6, so a hit before then spends the bar
// for nothing.

#include <string>
#include <utility>

#include "sim/states/SuperMove.h"

namespace characters::swordandgun {

class CutsState : public sim::SuperMove {
  STILLFRAME_NODE(CutsState)

  CutsState() = default;
  explicit CutsState(std::string name) : SuperMove(std::move(name)) {}

  static constexpr const char* CUTS_SCENE = "res://characters/swordandgun/projectiles/1000Cuts";

  bool end = false;

  sim::StateResult _frame_0_shared() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_6();
  bool is_usable() const override;
};

}  // namespace characters::swordandgun
