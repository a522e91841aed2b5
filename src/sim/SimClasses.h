#pragma once
// Registers everything scenes, match settings and mods may name in the simulation: the decimal value
// kinds (Fixed, and pairs of them) and every simulated class with its scene-settable settings and the
// operations scene data may call on it by name (host commands). Registering twice does nothing.

namespace engine {
class ClassRegistry;
}

namespace sim {

void register_sim_classes(engine::ClassRegistry& registry);

}  // namespace sim
