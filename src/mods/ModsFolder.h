#pragma once
// Where the mods are: the folder given with --mods DIR (every binary that loads mods takes it, so tests
// never touch the real one), else the folder "mods" beside the executable, or in the per-user data
// folder on mobile systems. Every reader of the mods folder asks mods_folder, so all see the same one.

#include <filesystem>

#include "engine/Expected.h"

namespace mods {

// Applies --mods DIR / --mods=DIR from the command line; an option without a folder, or a folder
// that is not one, is an error. Without the option nothing changes.
engine::Expected<void> apply_mods_dir_option(int argc, char** argv);
// The override when set, else "mods" in `user_dir` on a mobile device, else "mods" in the executable's
// folder.
std::filesystem::path mods_folder(const std::filesystem::path& user_dir = {}, bool is_mobile_device = false);
// Sets the override as --mods does (an empty path takes it back): for tests that need a folder of
// their own.
void set_mods_folder_override(const std::filesystem::path& folder);
// The folder of the running executable (the install folder); empty when it cannot be told.
std::filesystem::path install_folder();

}  // namespace mods
