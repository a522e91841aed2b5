/*
 * Plays the same swish at two frames of the taunt, and stays silent without a host.
 */
#include "characters/stickman/NinjaTaunt.h"

#include "sim/object/BaseObj.h"

namespace characters::stickman {

sim::StateResult NinjaTaunt::_frame_0() {
  if (host) host->play_sound("Swish");
  return std::nullopt;
}

sim::StateResult NinjaTaunt::_frame_6() {
  if (host) host->play_sound("Swish");
  return std::nullopt;
}

}  // namespace characters::stickman
