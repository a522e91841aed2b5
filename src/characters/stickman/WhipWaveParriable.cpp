/*
 * Marks a spawned wave as parriable and opens its window directly, so the result holds whether the
 * wave's _enter runs before or after this.
 */
#include "characters/stickman/WhipWaveParriable.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "characters/stickman/WhipWave.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

void WhipWaveParriable::process_projectile(sim::BaseObj& projectile) {
  if (auto* wave = dynamic_cast<WhipWave*>(&projectile)) {
    wave->whip_parriable = true;
    wave->has_projectile_parry_window = true;
  }
}

}  // namespace characters::stickman
