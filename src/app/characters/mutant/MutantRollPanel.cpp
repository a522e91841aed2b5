#include "app/characters/mutant/MutantRollPanel.h"

#include "app/panel/EightWay.h"
#include "characters/mutant/Mutant.h"

namespace app {

void MutantRollPanel::update(EightWay& selector, const characters::mutant::Mutant& mutant) {
  const bool airborne = !mutant.is_grounded();
  selector.set_flag("S", airborne);
  if (!airborne && selector.get_dir_name() == "S")
    selector.set_dir(mutant.get_facing_int() < 0 ? "W" : "E", true);
}

}  // namespace app
