#include "sim/states/SharedStateClasses.h"

#include "sim/states/BurstStateClasses.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/DefenseStateClasses.h"
#include "sim/states/HurtStateClasses.h"

namespace sim {

void register_shared_state_classes(engine::ClassRegistry& registry) {
  register_character_state_classes(registry);
  register_defense_state_classes(registry);
  register_burst_state_classes(registry);
  register_hurt_state_classes(registry);
}

}  // namespace sim
