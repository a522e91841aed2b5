#pragma once
// Registers HurtboxState and LimbHurtbox with their scene settings, so that scenes can place them
// under states. Needs "CollisionBox" registered first; registering twice does nothing.

namespace engine {
class ClassRegistry;
}

namespace sim {

void register_hurtbox_classes(engine::ClassRegistry& registry);

}  // namespace sim
