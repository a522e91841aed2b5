/*
 * Runs the base landing, then starts projectile invulnerability again only if the state before was
 * a FlyingRoundhouse with had_invuln set.
 */
#include "characters/stickman/JumpKickLanding.h"

#include <algorithm>

#include "characters/stickman/FlyingRoundhouse.h"
#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult JumpKickLanding::_enter() {
  Landing::_enter();
  if (const auto* kick = dynamic_cast<const FlyingRoundhouse*>(_previous_state()); kick && kick->had_invuln)
    host->start_projectile_invulnerability();
  return std::nullopt;
}

}  // namespace characters::stickman
