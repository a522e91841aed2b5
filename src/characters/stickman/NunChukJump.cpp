/*
 * Turns the slider's x into one sideways push at frame 1, then lets gravity, friction and forces
 * carry the leap until it lands.
 */
#include "characters/stickman/NunChukJump.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult NunChukJump::_frame_1() {
  if (data.is_dictionary() && data.as_dictionary().get("x").is_int()) {
    // 50 is the middle: 100 gives +0.5 and 0 gives -0.5 of SPEED_MODIFIER_AMOUNT, rounded.
    const std::int64_t x = std::clamp<std::int64_t>(data.as_dictionary().get("x").as_int(), 0, 100);
    speed_modifier =
        ((Fixed::from_int(x) / Fixed::from_int(100) - Fixed::from_text("0.5")) * SPEED_MODIFIER_AMOUNT)
            .to_int_round();
  }
  host->apply_force_relative(Fixed::from_int(speed_modifier), Fixed::zero());
  return std::nullopt;
}

sim::StateResult NunChukJump::_tick() {
  host->apply_grav();
  host->apply_fric();
  host->apply_forces();
  // Ground contact is ignored through tick 2, so the takeoff cannot count as a landing.
  if (current_tick > 2 && host->is_grounded()) return std::string("Landing");
  return std::nullopt;
}

}  // namespace characters::stickman
