/*
 * Launches the spike along the chosen aim and adjusts the move's timing during combos by rewriting
 * current_tick before the base tick runs. _enter fixes the ground lag once; the air skip is tested
 * on each tick.
 */
#include "characters/mutant/CausticSpikeState.h"

#include "characters/mutant/CausticSpike.h"
#include "characters/mutant/MoveData.h"
#include "characters/mutant/Mutant.h"

namespace characters::mutant {

sim::StateResult CausticSpikeState::_enter() {
  const sim::Fighter* f = fighter();
  lag_left = f && f->combo_count > 0 && f->is_grounded() ? COMBO_LAG : 0;
  return BeastState::_enter();
}

sim::StateResult CausticSpikeState::_tick() {
  sim::Fighter* f = fighter();
  // Each pass at tick 2 spends one lag tick and steps back to 1, so the base tick sees tick 1
  // again until lag_left is 0.
  if (lag_left > 0 && current_tick == 2) {
    --lag_left;
    current_tick = 1;
  }
  if (f && f->combo_count > 0 && started_in_air) {
    if (current_tick == 1) current_tick = AIR_SKIP_TO;
    if (current_tick == AIR_INTERRUPT_TICK) enable_interrupt();
  }
  return BeastState::_tick();
}

void CausticSpikeState::process_projectile(sim::BaseObj& projectile) {
  auto* m = dynamic_cast<Mutant*>(fighter());
  if (!m) return;
  const Fixed facing = Fixed::from_int(m->get_facing_int());
  projectile.set_grounded(false);
  // The aim's x is mirrored by the facing, so x 50 becomes -50 facing left; the spike gets this
  // mirrored x too, since its aim is in screen terms.
  const Fixed x = Fixed::from_int(data_part(data, "x")) * facing;
  const Fixed y = Fixed::from_int(data_part(data, "y"));
  const sim::FixedVec2 extra = xy_to_dir(x, y, EXTRA_FORCE);
  projectile.apply_force(PUSH * facing + extra.x, extra.y);
  if (auto* spike = dynamic_cast<CausticSpike*>(&projectile))
    spike->set_rotation(engine::Dictionary{{"x", x.to_int_round()}, {"y", data_part(data, "y")}});
  m->spike_projectile = projectile.obj_name;
}

}  // namespace characters::mutant
