#pragma once
// The bomb throw, the ninja's grab thrown downward: holds the opponent still and plants a bomb on it
// at frame 30 while none is out.

#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/ThrowState.h"

namespace characters::stickman {

class StickyBombThrow : public sim::ThrowState, public StickyBombThrowConstants {
  STILLFRAME_NODE(StickyBombThrow)

  StickyBombThrow() = default;
  explicit StickyBombThrow(std::string name) : ThrowState(std::move(name)) {}

  std::int64_t x = 0;
  std::int64_t y = 0;

  sim::StateResult _enter() override;
  sim::StateResult _frame_30();
  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
