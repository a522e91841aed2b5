#pragma once
// The mutant's roll: the shared roll without its land cancel, and a downward variant (data y above
// 0) that drops, lands out of the roll and loses its invulnerability four ticks sooner. The panel
// offers the downward roll only in the air (the direction hooks below); one that reaches a grounded
// mutant from a record rolls forward instead, as the panel turns it.
// Data: {"x", "y"}, each -1, 0 or 1, screen space.

#include <optional>
#include <string>
#include <utility>

#include "characters/mutant/MutantConstants.h"
#include "sim/states/RollDodge.h"

namespace characters::mutant {

class MutantRoll : public sim::RollDodge, public MutantRollConstants {
  STILLFRAME_NODE(MutantRoll)

  MutantRoll() = default;
  explicit MutantRoll(std::string name) : RollDodge(std::move(name)) {}

  bool down = false;

  static constexpr const char* DIRECTION_OPTION = "Direction";
  static constexpr const char* DOWN = "S";

  sim::StateResult _enter() override;
  sim::StateResult _frame_6();

  std::optional<bool> data_option_direction_offered(const std::string& name,
                                                    const std::string& dir) const override;
  std::string data_option_direction_fallback(const std::string& name) const override;
};

}  // namespace characters::mutant
