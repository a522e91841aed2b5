#pragma once
// Registers ParryState, GroundedParryState and CounterAttack (after CharacterState).

#include "engine/ClassRegistry.h"

namespace sim {

void register_defense_state_classes(engine::ClassRegistry& registry);

}  // namespace sim
