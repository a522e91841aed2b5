#pragma once
// The hook's flight ("Default"): its own gravity with no real fall cap, forces without limits, and a
// lock to the ground, a wall or the first object in reach (the object wins over terrain).

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/state/ObjectState.h"

namespace characters::stickman {

class GrapplingHookDefault : public sim::ObjectState, public GrapplingHookConstants {
  STILLFRAME_NODE(GrapplingHookDefault)

  GrapplingHookDefault() = default;
  explicit GrapplingHookDefault(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _frame_0();
  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
