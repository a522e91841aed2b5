#pragma once
// The install dash: the shared air dash, usable only while the charged taunt's install holds, which
// it spends on entry. From the ground it first lifts off, so its dash comes one tick later.

#include <string>
#include <utility>

#include "sim/states/AirDash.h"

namespace characters::mutant {

class SlopDash : public sim::AirDash {
  STILLFRAME_NODE(SlopDash)

  static constexpr bool force_air_juke = true;

  SlopDash() = default;
  explicit SlopDash(std::string name) : AirDash(std::move(name)) {}

  bool is_usable() const override;
  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_1();
};

}  // namespace characters::mutant
