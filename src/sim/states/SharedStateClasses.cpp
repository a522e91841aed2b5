/*
 * Fills the class registry with the shared move states, one group after another. The character
 * state group goes first because it holds the base that classes such as SuperMove are registered
 * under, so a new group's call belongs after it.
 */
#include "sim/states/SharedStateClasses.h"

#include "sim/states/BurstStateClasses.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/DefenseStateClasses.h"
#include "sim/states/HurtStateClasses.h"
#include "sim/states/KnockdownStateClasses.h"
#include "sim/states/MovementStateClasses.h"
#include "sim/states/SuperStateClasses.h"
#include "sim/states/ThrowStateClasses.h"

namespace sim {

void register_shared_state_classes(engine::ClassRegistry& registry) {
  register_character_state_classes(registry);
  register_defense_state_classes(registry);
  register_burst_state_classes(registry);
  register_hurt_state_classes(registry);
  register_throw_state_classes(registry);
  register_knockdown_state_classes(registry);
  register_movement_state_classes(registry);
  register_super_state_classes(registry);
}

}  // namespace sim
