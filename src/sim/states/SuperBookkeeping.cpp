/*
 * Counts a super, plays its effect and spends its bars, for ordinary moves through the frame 0
 * hook below and for SuperMove through its override.
 */
#include "sim/states/SuperBookkeeping.h"

#include "sim/fighter/Fighter.h"
#include "sim/states/CharacterState.h"

namespace sim {

void run_super_bookkeeping(Fighter& fighter, const SuperCost& cost) {
  const std::int64_t bars = cost.bars_spent();
  if (cost.scale_combo_meter && bars > 0) ++fighter.combo_supers;
  // With effect set, one bar gives the EX effect and two give the super effect; force_super_effect
  // gives the latter at any cost.
  if (!cost.force_super_effect && cost.effect && bars <= 1) {
    fighter.ex_effect(cost.freeze_ticks);
  } else if (cost.force_super_effect || cost.effect) {
    fighter.super_effect(cost.freeze_ticks);
  }
  for (std::int64_t i = 0; i < bars; ++i) fighter.use_super_bar();
}

StateResult CharacterState::_frame_0_shared() {
  if (Fighter* f = fighter()) {
    run_super_bookkeeping(*f, {super_level_, supers_used_, super_freeze_ticks_, super_effect_,
                               scale_combo_meter_, force_super_effect});
  }
  return std::nullopt;
}

}  // namespace sim
