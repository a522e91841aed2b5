#pragma once
// Both fighters' answer to two grabs meeting while both could be teched: each turns to the other,
// hops back and slides away, untouchable until the state is left.

#include <cstdint>

#include "sim/fixed/Fixed.h"
#include "sim/states/CharacterState.h"

namespace sim {

class ThrowTech : public CharacterState {
  STILLFRAME_NODE(ThrowTech)

  static constexpr std::int64_t PUSH_BACK_DISTANCE = 10;
  static constexpr Fixed PUSH_BACK_FORCE = Fixed::from_text("-8");

  ThrowTech() = default;
  explicit ThrowTech(std::string name) : CharacterState(std::move(name)) {}

  StateResult _frame_0();
  StateResult _frame_1();
  StateResult _tick() override;
};

}  // namespace sim
