#pragma once
// Landing lag. Its length is the lag handed to it (an int as its data, as a land cancel gives its
// recovery), DEFAULT_LAG otherwise; outside combos a landing right after a short state lasts up to
// MAX_EXTRA_LAG_FRAMES longer, so jumping cannot skip recovery.

#include <cstdint>
#include <optional>
#include <string>

#include "sim/states/CharacterState.h"

namespace sim {

class Landing : public CharacterState {
  STILLFRAME_NODE(Landing)

  static constexpr std::int64_t DEFAULT_LAG = 4;
  static constexpr std::int64_t MAX_EXTRA_LAG_FRAMES = 5;
  // Friction only after these ticks; interruptible on the opponent's turn only up to this lag.
  static constexpr std::int64_t SHORT_LAG = 4;

  Landing() = default;
  explicit Landing(std::string name) : CharacterState(std::move(name)) {}

  std::int64_t lag = DEFAULT_LAG;

  // Sets the lag and the state's length and IASA from it.
  void set_lag(std::optional<std::int64_t> new_lag = std::nullopt);
  StateResult _frame_0();
  StateResult _tick() override;
};

}  // namespace sim
