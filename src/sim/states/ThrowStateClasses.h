#pragma once
// Registers Grab, ThrowState and ThrowTech (after CharacterState).

#include "engine/ClassRegistry.h"

namespace sim {

void register_throw_state_classes(engine::ClassRegistry& registry);

}  // namespace sim
