/*
 * Adds 4 hitlag ticks to the host after the shared perfect-parry handling, for heavy swings only.
 */
#include "characters/stickman/NunChuk.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

void NunChuk::on_got_perfect_parried() {
  CharacterState::on_got_perfect_parried();
  if (heavy) host->hitlag_ticks += 4;
}

}  // namespace characters::stickman
