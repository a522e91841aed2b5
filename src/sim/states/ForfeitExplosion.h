#pragma once
// The end of a forfeit: at frame 0 the fighter vanishes in a shake and loses all its health. The
// match recorded the forfeit as its end when the forfeit began, so the lost health changes nothing.

#include <cstdint>
#include <string>

#include "sim/states/CharacterState.h"

namespace sim {

class ForfeitExplosion : public CharacterState {
  STILLFRAME_NODE(ForfeitExplosion)

  static constexpr std::int64_t SHAKE_AMOUNT = 20;
  static constexpr std::int64_t SHAKE_TICKS = 10;

  ForfeitExplosion() = default;
  explicit ForfeitExplosion(std::string name) : CharacterState(std::move(name)) {}

  StateResult _frame_0();
};

}  // namespace sim
