/*
 * Holds the bomb's detonation flags and frees its owner's bomb fields when a blast is ordered or
 * forced.
 */
#include "characters/stickman/StickyBomb.h"

#include "characters/stickman/Ninja.h"
#include "engine/ValueHash.h"

namespace characters::stickman {

void StickyBomb::release_owner() {
  if (Ninja* owner = ninja_owner(*this)) {
    owner->bomb_thrown = false;
    owner->bomb_projectile.clear();
  }
}

void StickyBomb::explode() {
  // Only a flag is set here; StickyBombDefault::_tick sees it and counts down to the blast.
  detonating = true;
  release_owner();
}

void StickyBomb::big_explode() {
  change_state("BigExplode");
  release_owner();
}

std::uint32_t StickyBomb::state_hash() const {
  return engine::value_hash(
      engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()), detonating, attached});
}

}  // namespace characters::stickman
