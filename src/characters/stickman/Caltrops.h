#pragma once
// A caltrop: the opponent's hits sweep it away (unless they launch it or ignore it); the ninja's own
// hits and projectiles send it flying, nudged by the ninja's steering.

#include <string>
#include <utility>

#include "sim/projectile/BaseProjectile.h"

namespace characters::stickman {

class Caltrops : public sim::BaseProjectile {
  STILLFRAME_NODE(Caltrops)

  Caltrops() = default;
  explicit Caltrops(std::string name) : BaseProjectile(std::move(name)) {}

  void hit_by(const sim::HitboxData& record) override;
  void on_got_parried() override;
};

}  // namespace characters::stickman
