#pragma once
// The 1000 Cuts install object: it follows the cowboy while the install runs. Its end is the install's
// end: disabling it clears the cowboy's reference and gives back his normal air speed.

#include <string>
#include <utility>

#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::swordandgun {

class ThousandCuts : public sim::BaseProjectile {
  STILLFRAME_NODE(ThousandCuts)

  ThousandCuts() = default;
  explicit ThousandCuts(std::string name) : BaseProjectile(std::move(name)) {}

  void disable() override;
};

class ThousandCutsDefault : public sim::ObjectState {
  STILLFRAME_NODE(ThousandCutsDefault)

  ThousandCutsDefault() = default;
  explicit ThousandCutsDefault(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _tick() override;
};

}  // namespace characters::swordandgun
