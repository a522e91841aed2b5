#pragma once
// The shuriken's flight: the shared flight rules with the throw's own step, a fall after its lifetime,
// and the merge into a Stackriken (see NinjaShuriken).

#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/projectile/DefaultFireball.h"

namespace characters::stickman {

class ShurikenDefault : public sim::DefaultFireball, public ShurikenConstants {
  STILLFRAME_NODE(ShurikenDefault)

  ShurikenDefault() = default;
  explicit ShurikenDefault(std::string name) : DefaultFireball(std::move(name)) {}

  sim::StateResult _tick() override;
  void move() override;

 private:
  void stack();
};

}  // namespace characters::stickman
