#pragma once
// The sticky bomb: flies, sticks to the opponent when it stays close, and blows up ten ticks after the
// ninja orders it (or by itself after 120 ticks, bigger). An ordered detonation lets go of the
// ninja's bomb fields at once, so a new bomb can be thrown while this one counts down.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/projectile/BaseProjectile.h"

namespace characters::stickman {

class StickyBomb : public sim::BaseProjectile {
  STILLFRAME_NODE(StickyBomb)

  StickyBomb() = default;
  explicit StickyBomb(std::string name) : BaseProjectile(std::move(name)) {}

  bool detonating = false;
  bool attached = false;

  void explode();
  void big_explode();
  std::uint32_t state_hash() const override;

 private:
  void release_owner();
};

}  // namespace characters::stickman
