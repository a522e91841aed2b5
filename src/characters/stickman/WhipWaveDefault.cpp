/*
 * Sets the wave's parry window on entry from its whip_parriable flag, then opens it on frame 4
 * whatever the flag said.
 */
#include "characters/stickman/WhipWaveDefault.h"

#include "characters/stickman/WhipWave.h"

namespace characters::stickman {

sim::StateResult WhipWaveDefault::_enter() {
  if (auto* wave = dynamic_cast<WhipWave*>(host)) wave->has_projectile_parry_window = wave->whip_parriable;
  return std::nullopt;
}

sim::StateResult WhipWaveDefault::_frame_4() {
  if (host) host->has_projectile_parry_window = true;
  return std::nullopt;
}

}  // namespace characters::stickman
