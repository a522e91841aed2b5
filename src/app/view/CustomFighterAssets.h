#pragma once
// A loaded custom fighter's art and sounds for the match view, registered on the main thread once its
// load is handed over: its frames ("<mod folder>/sprites/<animation>/<index>.png") go to the frame
// table under its fighter id, drawn like a mod's overwritten frames at the state's tick; its portrait
// (the placeholder image) stands on the HUD; its WAV and Ogg sounds go to the sound bank under the
// paths its scene names them by. Images and sounds come from the decoded-asset cache where the load
// made one (its pre-decoded textures first), else from the mod's own files; one that does not decode is left out with a log line.

#include <string>

namespace engine {
class ResourceTree;
}

namespace mods::chars {
struct PreloadedTextures;
}

namespace app {

struct CustomFighterAssetCount {
  int frames = 0;
  int sounds = 0;
};

CustomFighterAssetCount apply_custom_fighter_assets(const std::string& id, const std::string& scene_path,
                                                    const std::string& portrait_path,
                                                    const engine::ResourceTree& tree,
                                                    const mods::chars::PreloadedTextures* preloaded = nullptr);

}  // namespace app
