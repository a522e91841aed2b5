#pragma once
// Registration of the robot's classes: the fighter, its objects and their states, and its move states.

namespace engine {
class ClassRegistry;
}

namespace characters::robo {

void register_robo_classes(engine::ClassRegistry& registry);

}  // namespace characters::robo
