#pragma once
// A package that replaces one of the game's own scenes must leave it loadable: a broken replacement
// would empty the character select (every fighter inherits the base fighter) with nothing saying why.
// Checked once the package is mounted, before any mod starts; the game's own scenes are those that
// load from the data folder alone.

#include <optional>
#include <string>
#include <vector>

namespace engine {
class ClassRegistry;
class ResourceTree;
}  // namespace engine

namespace mods {

// The reason the mounted tree breaks a game scene that `entries` (a package's paths) replace, or one of
// `fighter_scenes` when the package replaces any game scene; nothing when all still load.
std::optional<std::string> broken_game_scene(const engine::ResourceTree& mounted, const engine::ClassRegistry& classes,
                                             const std::vector<std::string>& entries,
                                             const std::vector<std::string>& fighter_scenes);

}  // namespace mods
