#pragma once
// Registers the shared movement states (dashes, jumps, fall, idle, landing, roll, super fall) and
// their scene settings (after CharacterState).

#include "engine/ClassRegistry.h"

namespace sim {

void register_movement_state_classes(engine::ClassRegistry& registry);

}  // namespace sim
