#pragma once
// Registers Burst, OffensiveBurst and FrozenState (after CharacterState).

#include "engine/ClassRegistry.h"

namespace sim {

void register_burst_state_classes(engine::ClassRegistry& registry);

}  // namespace sim
