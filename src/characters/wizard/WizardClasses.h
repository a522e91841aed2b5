#pragma once

namespace engine {
class ClassRegistry;
}

namespace characters::wizard {

// The wizard, his orb, his objects and his move states; once per registry.
void register_wizard_classes(engine::ClassRegistry& registry);

}  // namespace characters::wizard
