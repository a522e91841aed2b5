#pragma once
// Facts about a custom fighter's scene read from its JSON text without loading it (no class, no asset):
// the placeholder its button shows before it is loaded, and the check that every file it names exists.
// Keys read: the top node's "props" "character_portrait", "use_extra_color_1|2", "extra_color_1|2"; in
// every node "inherits", "instance" and any property text that names a resource by scheme (also inside lists).
// Scenes a scene names inside its mod folder are checked in turn, each once (a cycle ends).
//
// Confinement: a path must be a valid res:// path (no "..", other schemes, absolute names). A path
// outside the mod folder that is no file of the game's own data folder sets the scene's notice; an
// invalid one is never read and counts as missing.

#include <functional>
#include <string>
#include <vector>

#include "engine/ResourceTree.h"
#include "mods/chars/CustomCharacters.h"

namespace mods::chars {

// Empty: the built-in ninja's idle pose, which the view draws.
inline constexpr std::string_view DEFAULT_PORTRAIT = "";
inline constexpr std::size_t MAX_SCENE_TEXT_BYTES = 4u << 20;

// The canonical file of a scene path: "res://M/Fighter" -> "res://M/Fighter.json"; empty when invalid.
std::string scene_file_of(std::string_view scene_path);

// The placeholder of a fighter. A portrait reference that is broken (missing, outside the folder,
// no text) keeps the default portrait and adds an issue line; the scene at the path is left alone.
Placeholder _importHolderPortrait(const engine::ResourceTree& tree, const std::string& mod_folder,
                                  const std::string& scene_path);

// The notice lines (at most once per scene) and the missing paths of the scene and of the scenes it
// names in its mod folder, nested ones after the scene's own. Empty when all exist. `loading_text`
// gets "Validating NAME..." for each path checked. An empty mod folder never sets the notice.
std::vector<std::string> _validateScene(const engine::ResourceTree& tree, const std::string& scene_path,
                                        const std::string& mod_folder,
                                        const std::function<void(const std::string&)>& loading_text = {});

// The notice's two lines for a scene file name.
std::vector<std::string> scene_notice(const std::string& file_name);

}  // namespace mods::chars
