/*
 * Hands out one shared pose library per scene path, loading it on the first request and serving
 * later ones from the map. The outcome is stored even when loading failed, so a bad scene is not
 * read again.
 */
#include "app/view/PoseCache.h"

#include "app/view/PoseLibrary.h"
#include "engine/Log.h"

namespace app {

std::shared_ptr<const PoseLibrary> PoseCache::for_scene(std::string_view scene) {
  if (scene.empty()) scene = BASE_FIGHTER_SCENE;
  if (auto found = libraries_.find(scene); found != libraries_.end()) return found->second;
  auto library = std::make_shared<PoseLibrary>();
  std::string error = library->load_for_scene(resources_, scene);
  // A failed load leaves the library unchanged, so the base file can go into the same object.
  if (!error.empty() && scene != BASE_FIGHTER_SCENE)
    error = library->load_for_scene(resources_, BASE_FIGHTER_SCENE);
  if (!error.empty()) engine::log_warning("PoseCache", "poses: " + error);
  // The scene's own props, whoever's poses it stands in; a bad file leaves it without props.
  if (std::string props_error = library->props().load_for_scene(resources_, scene); !props_error.empty())
    engine::log_error("PoseCache", "props: " + props_error + " (drawn without props)");
  return libraries_.emplace(std::string(scene), std::move(library)).first->second;
}

}  // namespace app
