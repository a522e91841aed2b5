/*
 * Handles the summoned kicker's fall: a particle on frame 1, then physics each tick until it lands
 * and asks for "Slide".
 */
#include "characters/stickman/StickmanSummonSlide.h"

#include "sim/object/BaseObj.h"

namespace characters::stickman {

sim::StateResult StickmanSummonSlide::_frame_1() {
  if (host) host->spawn_particle_effect_relative(NinjaConstants::SUMMON_PARTICLE);
  return std::nullopt;
}

sim::StateResult StickmanSummonSlide::_tick() {
  if (!host || host->disabled) return std::nullopt;
  const std::int64_t facing = host->get_facing_int();
  host->apply_grav();
  host->apply_fric();
  host->apply_forces();
  // Puts back the facing saved before the physics steps. The ground test follows the movement, so
  // a landing counts on the same tick.
  host->set_facing(facing);
  host->update_grounded();
  if (host->is_grounded()) return std::string("Slide");
  return std::nullopt;
}

}  // namespace characters::stickman
