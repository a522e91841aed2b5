#pragma once
// A kunai of the summoned thrower: it flies along its spawn direction (the shared direction flight)
// and any fighter's hitbox, a throw's too, knocks it out of the air.

#include <string>
#include <utility>

#include "sim/projectile/BaseProjectile.h"

namespace characters::stickman {

class Kunai : public sim::BaseProjectile {
  STILLFRAME_NODE(Kunai)

  Kunai() = default;
  explicit Kunai(std::string name) : BaseProjectile(std::move(name)) {}

  void hit_by(const sim::HitboxData& record) override;
};

}  // namespace characters::stickman
