#pragma once
// The one call that makes every simulated class known to a registry: the object, state, hitbox,
// hurtbox and projectile classes, the fighter and every shared move state. Tools and the game call
// it once before loading scenes; calling it again does nothing.

namespace engine {
class ClassRegistry;
}

namespace sim {

void register_all_sim_classes(engine::ClassRegistry& registry);

}  // namespace sim
