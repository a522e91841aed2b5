#pragma once
// The caltrops super: three caltrops scattered ahead at frame 6.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/SuperMove.h"

namespace characters::stickman {

class CaltropsState : public sim::SuperMove, public CaltropsStateConstants {
  STILLFRAME_NODE(CaltropsState)

  CaltropsState() = default;
  explicit CaltropsState(std::string name) : SuperMove(std::move(name)) {}

  sim::StateResult _frame_6();
  sim::StateResult _frame_12();
};

}  // namespace characters::stickman
