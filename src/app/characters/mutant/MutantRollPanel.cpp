/*
 * Copies the roll state's answer for each direction into the selector's flags, then replaces a
 * pressed direction whose flag is off with the roll's fallback. The flags have to be set first,
 * because the second step reads them.
 */
#include "app/characters/mutant/MutantRollPanel.h"

#include <optional>
#include <string>

#include "app/screens/panel/EightWay.h"
#include "characters/mutant/Mutant.h"
#include "characters/mutant/MutantRoll.h"

namespace app {

void MutantRollPanel::update(EightWay& selector, const characters::mutant::Mutant& mutant) {
  const auto* roll = dynamic_cast<const characters::mutant::MutantRoll*>(mutant.get_state("Roll"));
  if (!roll) return;
  const std::string option = characters::mutant::MutantRoll::DIRECTION_OPTION;
  // A direction for which the roll gives no answer keeps the flag it had.
  for (std::string_view dir : EightWay::NAMES)
    if (const std::optional<bool> on = roll->data_option_direction_offered(option, std::string(dir)))
      selector.set_flag(dir, *on);
  const std::string pressed = selector.get_dir_name();
  if (!pressed.empty() && !selector.flag(pressed))
    selector.set_dir(roll->data_option_direction_fallback(option), true);
}

}  // namespace app
