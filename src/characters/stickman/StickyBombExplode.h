#pragma once
// The bomb's explosion ("Explode", and the bigger "BigExplode"): a camera bump, the blast's hitboxes
// from the scene, and the bomb is gone at tick 15.

#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/state/ObjectState.h"

namespace characters::stickman {

class StickyBombExplode : public sim::ObjectState, public StickyBombConstants {
  STILLFRAME_NODE(StickyBombExplode)

  StickyBombExplode() = default;
  explicit StickyBombExplode(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _frame_1();
  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
