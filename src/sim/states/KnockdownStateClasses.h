#pragma once
// Registers Getup (the knockdown states), GetupState, WallSlam and Grabbed (after CharacterState).

#include "engine/ClassRegistry.h"

namespace sim {

void register_knockdown_state_classes(engine::ClassRegistry& registry);

}  // namespace sim
