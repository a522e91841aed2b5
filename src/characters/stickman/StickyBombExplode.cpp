/*
 * Bumps the camera on the blast's first frame, then disables the host once the tick count reaches
 * its end value.
 */
#include "characters/stickman/StickyBombExplode.h"

#include "sim/object/BaseObj.h"

namespace characters::stickman {

sim::StateResult StickyBombExplode::_frame_1() {
  if (host) host->screen_bump({}, Fixed::from_int(EXPLODE_BUMP_STRENGTH), EXPLODE_BUMP_SECONDS);
  return std::nullopt;
}

sim::StateResult StickyBombExplode::_tick() {
  if (host && current_tick >= EXPLODE_END_TICK) host->disable();
  return std::nullopt;
}

}  // namespace characters::stickman
