#pragma once
// Registers the cowboy's classes: the fighter, its move states and its objects.

namespace engine {
class ClassRegistry;
}

namespace characters::swordandgun {

void register_swordandgun_classes(engine::ClassRegistry& registry);

}  // namespace characters::swordandgun
