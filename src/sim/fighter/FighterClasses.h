#pragma once
// Registers the fighter class: every field scenes, ghost copies by name and mods may set, and the
// operations state data may call on a fighter by name. Registers the simulation's own classes first
// when they are missing; registering twice does nothing.

namespace engine {
class ClassRegistry;
}

namespace sim {

void register_fighter_classes(engine::ClassRegistry& registry);

}  // namespace sim
