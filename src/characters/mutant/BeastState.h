#pragma once
// The base of the mutant's move states: moves usable only while rising or only while falling, and
// the settings the juke rules read (upward and downward jukes offered on the ground, the pips a
// blocked special still earns).

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::mutant {

class BeastState : public sim::CharacterState {
  STILLFRAME_NODE(BeastState)

  BeastState() = default;
  explicit BeastState(std::string name) : CharacterState(std::move(name)) {}

  bool moving_up_only = false;
  bool moving_down_only = false;
  bool force_air_juke = false;
  bool force_air_juke_allow_down = false;
  std::int64_t juke_pip_max_blocks = 0;

  bool is_usable() const override;
};

}  // namespace characters::mutant
