#pragma once
// The loader's operations offered to a mod's entry script on its `loader` table, in their safe form:
// they only list and read the game's resource tree below res:// and never touch the disk outside it.
//   loader._get_all_files(folder[, ending[, list[, full_paths]]]) -> the files at any depth
//   loader.get_scripts(folder) -> the ".lua" names directly in the folder, or nil
//   loader._dir_accessible(folder) -> whether the folder exists
//   loader.textureGet(path) -> {path, width, height} of a PNG, or nil
//   loader.loadSound(path) -> {path, mix_rate = 44100, stereo = false, data_bytes}; a file that
//     cannot be used gives the stream without data (silence): path "" and data_bytes 0
//   loader.appendNodeInScene(root[, name[, parent_path[, scene_path[, visible]]]]) adds a node to
//     `root`, a scene in the scene files' shape held as a Lua table (SceneLoader.h): a child
//     {instance = scene_path, name = name} or {type = "Node", name = name}, under the child of
//     `parent_path` (names from the root, "/"-separated; a name the table lacks is added by name, so
//     that it changes the inherited child of that name); visible false sets the prop "visible"
//   loader.saveScene(root, path) -> the scene's canonical path, or nil: the table becomes the scene
//     at that path for the rest of the run
// Listing sees all of res://. Reading (textures, sounds, scenes to instance) and saving take only the
// game's own files and the mod's own folder, never a file only another package brings. A saved scene
// lives in memory, in one mount per mod above the packages, and goes with the mod's state (a mod
// whose entry script fails leaves no scene behind); it must load, and must leave the game's fighters
// loadable. saveScene is for the entry script alone: scenes change only before any match is built,
// from what both machines hold alike (the packages they compared), so two processes build the same.
// A hook of the match reads no file (res:// may still gain a custom fighter's pack mid-run). Every
// refusal is a console line; nothing a script reaches holds an address or a time.

#include <cstddef>

namespace engine {
class ClassRegistry;
class ResourceTree;
}  // namespace engine

namespace mods {

class LuaSandbox;

// Most names one _get_all_files call gathers; the walk stops there.
inline constexpr std::size_t MAX_LISTED_FILES = 10000;

// Largest image and sound file read, and most bytes of scenes one mod may save.
inline constexpr std::size_t MAX_TEXTURE_FILE_BYTES = 16u << 20;
inline constexpr std::size_t MAX_SOUND_FILE_BYTES = 16u << 20;
inline constexpr std::size_t MAX_SAVED_SCENE_BYTES = 16u << 20;

// The tree and the registry must outlive the sandbox.
void bind_loader_operations(LuaSandbox& sandbox, engine::ResourceTree& tree,
                            const engine::ClassRegistry& classes);

}  // namespace mods
