#include "sim/SimLibrary.h"

#include "engine/ClassRegistry.h"
#include "sim/SimClasses.h"
#include "sim/fighter/FighterClasses.h"
#include "sim/projectile/ProjectileClasses.h"
#include "sim/states/SharedStateClasses.h"

namespace sim {

void register_all_sim_classes(engine::ClassRegistry& registry) {
  // Each group registers its own prerequisites and skips itself when already present, so the order
  // only has to follow the layers.
  register_sim_classes(registry);
  register_projectile_classes(registry);
  register_fighter_classes(registry);
  register_shared_state_classes(registry);
}

}  // namespace sim
