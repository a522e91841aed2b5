#pragma once
// The loader's file operations offered to a mod's entry script on its `loader` table, in their safe
// form: they only list the game's resource tree below res:// (the game's data with the started
// packages, the mod's own among them) and never touch the disk outside it.
//   loader._get_all_files(folder[, ending[, list[, full_paths]]]) -> the files at any depth
//   loader.get_scripts(folder) -> the ".lua" names directly in the folder, or nil
//   loader._dir_accessible(folder) -> whether the folder exists
// A folder that is no res:// path, or cannot be listed, is an access error (a console line) as for a
// missing folder.

#include <cstddef>

namespace engine {
class ResourceTree;
}

namespace mods {

class LuaSandbox;

// Most names one _get_all_files call gathers; the walk stops there.
inline constexpr std::size_t MAX_LISTED_FILES = 10000;

// The tree must outlive the sandbox.
void bind_loader_operations(LuaSandbox& sandbox, const engine::ResourceTree& tree);

}  // namespace mods
