#pragma once
// Registration of the ninja's classes: the fighter, its objects and their states, and its move states.

namespace engine {
class ClassRegistry;
}

namespace characters::stickman {

void register_stickman_classes(engine::ClassRegistry& registry);

}  // namespace characters::stickman
