#pragma once
// The ninja's taunt: the shared one, with a swish at frames 0 and 6.

#include <string>
#include <utility>

#include "sim/states/Taunt.h"

namespace characters::stickman {

class NinjaTaunt : public sim::Taunt {
  STILLFRAME_NODE(NinjaTaunt)

  NinjaTaunt() = default;
  explicit NinjaTaunt(std::string name) : Taunt(std::move(name)) {}

  sim::StateResult _frame_0();
  sim::StateResult _frame_6();
};

}  // namespace characters::stickman
