#pragma once
// Registers CharacterHurtState, HurtAerial and HurtGrounded (after CharacterState).

#include "engine/ClassRegistry.h"

namespace sim {

void register_hurt_state_classes(engine::ClassRegistry& registry);

}  // namespace sim
