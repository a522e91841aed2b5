/*
 * Bumps the camera twice at frame 3, once with strength 20 against the facing and once with
 * strength 5 and no direction, both for a time of 20/60.
 */
#include "characters/stickman/PalmStrike.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult PalmStrike::_frame_3() {
  const Fixed facing = Fixed::from_int(host->get_facing_int());
  const Fixed time = Fixed::from_int(20) / Fixed::from_int(60);
  host->screen_bump({-facing, Fixed::zero()}, Fixed::from_int(20), time);
  host->screen_bump({}, Fixed::from_int(5), time);
  return std::nullopt;
}

}  // namespace characters::stickman
