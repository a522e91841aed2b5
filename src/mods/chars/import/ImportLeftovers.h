#pragma once
// What earlier runs' imports left below the user folder, cleared at each start before anything is
// mounted. One clean-up serves every caller, so none of them can delete more than it.

#include <filesystem>
#include <vector>

namespace mods::chars {

// Deletes every pack file found (recursively) under TEMP_PACKS_DIR, leaving the folders, and every
// file under TEMP_DIR, then TEMP_DIR itself when no subfolder remains. Only a real folder directly in
// the user folder is walked: a link in its place is removed as a link, links inside go as links and
// are never followed, so nothing outside the two folders is ever touched. Returns the folders left
// alone because they are no folder of the user folder.
std::vector<std::filesystem::path> clear_import_leftovers(const std::filesystem::path& user_dir);

}  // namespace mods::chars
