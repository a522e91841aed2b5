#pragma once
// The pose libraries of fighter scenes, each loaded once and shared by whoever draws that fighter
// (the match view, move icons, portraits). A scene without a pose file of its own stands in the base
// fighter's poses, so a new character is drawn before it has poses. Each library carries the scene's
// own props; a props file that does not load is logged and the fighter is drawn without props.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class ResourceTree;
}

namespace app {

class PoseLibrary;

class PoseCache {
 public:
  static constexpr const char* BASE_FIGHTER_SCENE = "res://characters/BaseChar";

  // Scenes are read from `resources`, which must outlive the cache.
  explicit PoseCache(const engine::ResourceTree& resources) : resources_(resources) {}

  // The poses of a scene path ("res://..."); an empty path gives the base fighter's. Never null: a
  // scene whose poses do not load at all gets an empty library, with a warning in the log.
  std::shared_ptr<const PoseLibrary> for_scene(std::string_view scene);

 private:
  const engine::ResourceTree& resources_;
  std::map<std::string, std::shared_ptr<const PoseLibrary>, std::less<>> libraries_;
};

}  // namespace app
