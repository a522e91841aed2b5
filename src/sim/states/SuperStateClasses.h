#pragma once
// Registers SuperMove, InstantCancel, WhiffInstantCancel, Taunt, Forfeit and ForfeitExplosion (after
// CharacterState).

#include "engine/ClassRegistry.h"

namespace sim {

void register_super_state_classes(engine::ClassRegistry& registry);

}  // namespace sim
