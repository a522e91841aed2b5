#pragma once
// Where the mods are: the folder "mods" beside the executable, or the folder given with --mods DIR
// (every binary that loads mods takes it, so tests never touch the real one).

#include <filesystem>

#include "engine/Expected.h"

namespace mods {

// Applies --mods DIR / --mods=DIR from the command line; an option without a folder, or a folder
// that is not one, is an error. Without the option nothing changes.
engine::Expected<void> apply_mods_dir_option(int argc, char** argv);
// The override when set, else "mods" in the executable's folder.
std::filesystem::path mods_folder();
// The folder of the running executable (the install folder); empty when it cannot be told.
std::filesystem::path install_folder();

}  // namespace mods
