#pragma once
// The cowboy's taunt: a spur clink at tick 7; the gun trick skips two ticks at tick 15 and is only
// offered while the opponent cannot act.

#include <string>
#include <utility>

#include "sim/states/Taunt.h"

namespace characters::swordandgun {

class CowboyTaunt : public sim::Taunt {
  STILLFRAME_NODE(CowboyTaunt)

  CowboyTaunt() = default;
  explicit CowboyTaunt(std::string name) : Taunt(std::move(name)) {}

  bool guntrick = false;

  sim::StateResult _frame_7();
  sim::StateResult _frame_15();
  bool is_usable() const override;
};

}  // namespace characters::swordandgun
