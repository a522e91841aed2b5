#pragma once
// The one call that makes every character's classes known to a registry, after every simulation
// class (it registers those first). Whatever loads fighter scenes (the tool, the game) calls it once
// at start; calling it again does nothing.

namespace engine {
class ClassRegistry;
}

namespace characters {

void register_character_classes(engine::ClassRegistry& registry);

}  // namespace characters
