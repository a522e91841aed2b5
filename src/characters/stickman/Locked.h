#pragma once
// The locked hook ("Locked"): held at the centre of the object it caught (flying again once that object
// is gone) or where it hit terrain, until its time runs out.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/state/ObjectState.h"

namespace characters::stickman {

class Locked : public sim::ObjectState, public GrapplingHookConstants {
  STILLFRAME_NODE(Locked)

  Locked() = default;
  explicit Locked(std::string name) : ObjectState(std::move(name)) {}

  bool was_attached = false;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
