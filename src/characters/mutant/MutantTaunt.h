#pragma once
// The mutant's taunt: juke pips at three steps and the shared bar at the end; the charged variant
// skips ahead, grants fewer pips and sets the install that the slop dash spends.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/Taunt.h"

namespace characters::mutant {

class MutantTaunt : public sim::Taunt {
  STILLFRAME_NODE(MutantTaunt)

  static constexpr std::int64_t CHARGED_SKIP_TO = 28;

  MutantTaunt() = default;
  explicit MutantTaunt(std::string name) : Taunt(std::move(name)) {}

  bool charge = false;

  sim::StateResult _frame_1();
  sim::StateResult _frame_7();
  sim::StateResult _frame_24();
  sim::StateResult _frame_25();
  sim::StateResult _frame_26();
  sim::StateResult _frame_34();
  sim::StateResult _frame_44();

 private:
  void grant_pips();
};

}  // namespace characters::mutant
