#pragma once
// The nunchuk moves' base: a perfect-parried heavy swing recovers 4 ticks later.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::stickman {

class NunChuk : public sim::CharacterState {
  STILLFRAME_NODE(NunChuk)

  NunChuk() = default;
  explicit NunChuk(std::string name) : CharacterState(std::move(name)) {}

  bool heavy = false;

  void on_got_perfect_parried() override;
};

}  // namespace characters::stickman
