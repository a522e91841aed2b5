/*
 * Loads scenes through two loaders, one over the data folder alone and one over the mounted tree,
 * and compares the outcomes. A path counts against the package when it loads from the first and
 * fails from the second. The first failure ends the search and is returned with the loader's
 * error.
 */
#include "mods/CoreSceneCheck.h"

#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"

namespace mods {

namespace {

bool is_scene_file(const std::string& entry) {
  return entry.size() > 5 && entry.compare(entry.size() - 5, 5, ".json") == 0;
}

}  // namespace

std::optional<std::string> broken_game_scene(const engine::ResourceTree& mounted, const engine::ClassRegistry& classes,
                                             const std::vector<std::string>& entries,
                                             const std::vector<std::string>& fighter_scenes) {
  const engine::ResourceTree game(mounted.data_dir());
  engine::SceneLoader game_scenes(game, classes);
  engine::SceneLoader mounted_scenes(mounted, classes);
  bool replaces_a_scene = false;
  for (const std::string& entry : entries) {
    if (!is_scene_file(entry)) continue;
    const std::string path = "res://" + entry;
    // Files beside the scenes (poses, props) are not scenes of the game and are left to their readers.
    if (!game.exists(path) || !game_scenes.load(path)) continue;
    replaces_a_scene = true;
    if (engine::SceneResult loaded = mounted_scenes.load(path); !loaded)
      return "it breaks the game's scene " + entry + ": " + loaded.error();
  }
  // Fighter scenes can break through a replaced scene they depend on, so they are tried only after
  // one was replaced.
  if (!replaces_a_scene) return std::nullopt;
  for (const std::string& path : fighter_scenes) {
    // A fighter scene that the data folder alone cannot load is skipped.
    if (!game_scenes.load(path)) continue;
    if (engine::SceneResult loaded = mounted_scenes.load(path); !loaded)
      return "it breaks the game's scene " + path + ": " + loaded.error();
  }
  return std::nullopt;
}

}  // namespace mods
