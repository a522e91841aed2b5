/*
 * Turns the x in the move's data into a single push on frame 0; missing or non-integer x counts as
 * 50.
 */
#include "characters/stickman/HitGrab.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult HitGrab::_frame_0() {
  std::int64_t x = 50;
  if (data.is_dictionary() && data.as_dictionary().get("x").is_int())
    x = std::clamp<std::int64_t>(data.as_dictionary().get("x").as_int(), 0, 100);
  // At x = 50 this is 3 + 11 * 50 / 100 = 8.5.
  const Fixed speed = MIN_SPEED + (MAX_SPEED - MIN_SPEED) * Fixed::from_int(x) / Fixed::from_int(100);
  host->apply_force_relative(speed, Fixed::zero());
  return std::nullopt;
}

}  // namespace characters::stickman
