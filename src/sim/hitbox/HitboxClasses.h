#pragma once
// Registers the hitbox classes (Hitbox, ThrowBox, SweptHitbox, BoxDraw) with every exported setting,
// and the kinds HitboxType and HitHeight, so that scenes can place hitboxes under states. Needs the
// object classes and the decimal kinds registered first: register_sim_classes calls it last. Registering
// twice does nothing.

namespace engine {
class ClassRegistry;
}

namespace sim {

void register_hitbox_classes(engine::ClassRegistry& registry);

}  // namespace sim
