#include "characters/mutant/SwipeAir.h"

#include "sim/fighter/Fighter.h"

namespace characters::mutant {

std::string SwipeAir::landing_for(std::int64_t tick) const {
  const sim::Fighter* f = fighter();
  const std::int64_t plain_below = grounded ? GROUNDED_PLAIN_LANDING_TICK : PLAIN_LANDING_TICK;
  if (tick < plain_below && (!f || f->combo_count <= 0)) return "Landing";
  return SHRED_LANDING;
}

sim::StateResult SwipeAir::_frame_4() {
  if (grounded) {
    if (sim::Fighter* f = fighter()) f->start_projectile_invulnerability();
  }
  return std::nullopt;
}

sim::StateResult SwipeAir::_tick_shared() {
  // The shared step advances the tick and then takes the land cancel; choose for that tick.
  const bool advances = current_tick < anim_length || endless;
  land_cancel_state = landing_for(advances ? current_tick + 1 : current_tick);
  return BeastState::_tick_shared();
}

}  // namespace characters::mutant
