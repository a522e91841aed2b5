#pragma once
// The super bookkeeping that every move runs at the first tick of each entry: it counts the super in
// the combo, plays the EX or super effect (which freezes the match) and spends the bars. Ordinary
// moves spend nothing (their level is 0); SuperMove runs it with its own settings.

#include <cstdint>

namespace sim {

class Fighter;

struct SuperCost {
  std::int64_t level = 0;  // bars the move needs
  std::int64_t used = -1;  // bars it spends; -1 spends level
  std::int64_t freeze_ticks = 15;
  bool effect = false;
  bool scale_combo_meter = false;
  bool force_super_effect = false;

  std::int64_t bars_spent() const { return used != -1 ? used : level; }
};

void run_super_bookkeeping(Fighter& fighter, const SuperCost& cost);

}  // namespace sim
