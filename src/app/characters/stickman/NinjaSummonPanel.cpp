/*
 * Combines the move's declared directions with the ninja's summon limits into the selector's
 * flags, then deals with a choice that is no longer offered.
 */
#include "app/characters/stickman/NinjaSummonPanel.h"

#include <string>

#include "app/panel/EightWay.h"
#include "characters/stickman/Ninja.h"
#include "sim/states/MoveOptions.h"

namespace app {

void NinjaSummonPanel::update(EightWay& selector, const sim::MoveOption& declared,
                              const characters::stickman::Ninja& ninja) {
  for (std::size_t i = 0; i < EightWay::NAMES.size(); ++i) {
    const std::int64_t x = sim::MoveOption::direction_x(i);
    const std::int64_t y = sim::MoveOption::direction_y(i);
    // Diagonals have a nonzero x and so follow the kunai rule; straight up and neutral are off.
    const bool free = x != 0 ? ninja.can_summon_kunai : y > 0 && ninja.can_summon_kick;
    selector.set_flag(EightWay::NAMES[i], free && declared.direction_enabled(x, y));
  }
  const std::string chosen = selector.get_dir_name();
  // Runs after the loop because it needs this turn's flags.
  if (!chosen.empty() && !selector.flag(chosen)) selector.set_sensible_default(chosen, false);
}

}  // namespace app
