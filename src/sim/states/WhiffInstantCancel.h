#pragma once
// The whiff instant cancel: a burst-meter cancel out of a move that was neither blocked nor parried.
// It costs three quarters of a burst meter (a stored burst is broken into a full meter first); the
// bars it spends at its first tick follow its super_level setting.

#include <cstdint>
#include <string>

#include "sim/fighter/FighterConstants.h"
#include "sim/fixed/Fixed.h"
#include "sim/states/InstantCancel.h"

namespace sim {

class WhiffInstantCancel : public InstantCancel {
  STILLFRAME_NODE(WhiffInstantCancel)

  // MAX_BURST_METER * 0.75, rounded.
  static constexpr std::int64_t BURST_COST =
      (Fixed::from_int(FighterConstants::MAX_BURST_METER) * Fixed::from_text("0.75")).to_int_round();

  WhiffInstantCancel() = default;
  explicit WhiffInstantCancel(std::string name) : InstantCancel(std::move(name)) {}

  StateResult _enter() override;
  // Replaces the super rule: no bar needed, only the burst meter and an unblocked move.
  bool is_usable() const override;
};

}  // namespace sim
