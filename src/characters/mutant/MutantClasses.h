#pragma once
// Registration of the mutant's classes: the fighter, its objects and their states, and its move states.

namespace engine {
class ClassRegistry;
}

namespace characters::mutant {

void register_mutant_classes(engine::ClassRegistry& registry);

}  // namespace characters::mutant
