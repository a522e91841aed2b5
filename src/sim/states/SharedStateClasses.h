#pragma once
// Registers every shared move state class (the base of move states first), so a fighter scene can
// name any of them. Each group of states registers itself in its own *StateClasses.cpp; this is the
// one list of those groups.

#include "engine/ClassRegistry.h"

namespace sim {

void register_shared_state_classes(engine::ClassRegistry& registry);

}  // namespace sim
