#pragma once
// The thrown shuriken. Two of the ninja's own that overlap merge into one Stackriken while none is
// out; one that meets the Stackriken feeds it instead. A parried shuriken never merges.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/projectile/BaseProjectile.h"

namespace characters::stickman {

class NinjaShuriken : public sim::BaseProjectile {
  STILLFRAME_NODE(NinjaShuriken)

  NinjaShuriken() = default;
  explicit NinjaShuriken(std::string name) : BaseProjectile(std::move(name)) {}

  // The per-tick step before the speed factor, x along facing.
  sim::Fixed dir_x;
  sim::Fixed dir_y;
  bool can_stack = true;

  // The speed factor the throw gave (spawn data "speed_modifier", a decimal text); 1 without one.
  sim::Fixed speed_modifier() const;
  // This tick's motion in the world: (dir_x * facing, dir_y) * speed_modifier.
  sim::FixedVec2 motion() const;
  void on_got_parried() override;
  std::uint32_t state_hash() const override;
};

}  // namespace characters::stickman
