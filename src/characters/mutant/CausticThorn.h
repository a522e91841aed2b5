#pragma once
// A thorn of the thorn barrage: flies straight along its direction in screen space. When one hits a
// fighter, the other thorns of its barrage stop scaling the combo.

#include <string>
#include <utility>

#include "characters/mutant/MutantConstants.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"

namespace characters::mutant {

class CausticThorn : public sim::BaseProjectile, public CausticThornConstants {
  STILLFRAME_NODE(CausticThorn)

  CausticThorn() = default;
  explicit CausticThorn(std::string name) : BaseProjectile(std::move(name)) {}

  bool combo_scaling_disabled = false;
  // The step of each tick.
  sim::FixedVec2 move_vec;

  // Aims the thorn: a unit direction and its angle (radians).
  void set_flight(sim::FixedVec2 dir, Fixed angle);
  std::uint32_t state_hash() const override;
};

class CausticThornDefault : public sim::DefaultFireball {
  STILLFRAME_NODE(CausticThornDefault)

  CausticThornDefault() = default;
  explicit CausticThornDefault(std::string name) : DefaultFireball(std::move(name)) {}

  void move() override;
  void fizzle() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

}  // namespace characters::mutant
