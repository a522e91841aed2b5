#pragma once
// The cowboy's eight-way air dash: forward is forward and a little down, backward mirrors it (as its
// own state, with startup lag), straight down is fast; a touch of the floor lands it.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class CowboyAirDash : public sim::CharacterState, public MovementConstants {
  STILLFRAME_NODE(CowboyAirDash)

  CowboyAirDash() = default;
  explicit CowboyAirDash(std::string name) : CharacterState(std::move(name)) {}

  bool startup_invuln = true;
  bool back = false;
  bool cuts = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_4();
  sim::StateResult _tick() override;

  // The "Landing" lag asked for when the dash touches the floor at `tick`.
  static std::int64_t landing_lag(std::int64_t tick, bool comboing);

 private:
  std::int64_t data_x() const;
};

}  // namespace characters::swordandgun
