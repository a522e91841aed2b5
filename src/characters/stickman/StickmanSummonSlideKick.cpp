/*
 * Slides the summoned kicker under friction and gravity, then removes it and gives the summon back
 * to its owner.
 */
#include "characters/stickman/StickmanSummonSlideKick.h"

#include "characters/stickman/Ninja.h"

namespace characters::stickman {

sim::StateResult StickmanSummonSlideKick::_tick() {
  if (!host || host->disabled) return std::nullopt;
  host->apply_fric();
  host->apply_grav();
  host->apply_forces();
  // The comparison is strict: with 40 active frames, it first passes at tick 41.
  if (current_tick > ACTIVE_FRAMES) {
    host->spawn_particle_effect_relative(NinjaConstants::SUMMON_PARTICLE);
    host->disable();
    if (Ninja* owner = ninja_owner(*host)) owner->can_summon_kick = true;
  }
  return std::nullopt;
}

}  // namespace characters::stickman
