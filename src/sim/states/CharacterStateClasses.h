#pragma once
// Registers CharacterState and UsableRequirement: every move setting as a typed property, so that
// character scenes set them by name. The category and stance lists are texts with one name a line.
// Needs the object-state classes registered first; registering twice does nothing.

namespace engine {
class ClassRegistry;
}

namespace sim {

void register_character_state_classes(engine::ClassRegistry& registry);

}  // namespace sim
