#pragma once
// File helpers of the engine: the only I/O the simulation layers may use.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Expected.h"

namespace engine {

using FileResult = Expected<void>;

// Writes the whole content to a temporary file in the same folder ("<path>.<pid>.tmp" unless given),
// flushes it and renames it over `path`, so readers see the old or the new file, never a torn one.
FileResult write_file_atomic(const std::filesystem::path& path, std::string_view content,
                             const std::filesystem::path& temp_path = {});

// The longest file name in bytes the file systems the game runs on take.
inline constexpr std::size_t MAX_FILE_NAME_BYTES = 255;

// A hidden temporary name beside `destination` (".<name>.<pid>.tmp"), its name part cut at a UTF-8
// character boundary so the whole stays within MAX_FILE_NAME_BYTES. The user's category folders are
// written through it, so a write cut short leaves a name that a later start knows as its own.
std::filesystem::path temp_beside(const std::filesystem::path& destination);
// Whether a file name is one a write through a temporary file leaves: ".<name>.<digits>.tmp" or the
// older "<name>.<digits>.tmp". Gives the writing process's id, or 0 for any other name.
long temp_file_owner(std::string_view file_name);

// The first bytes of `text`, at most max_bytes, never ending inside a UTF-8 character.
std::string cut_utf8_bytes(std::string_view text, std::size_t max_bytes);

// Moves a damaged file out of the way as "<path><suffix>" (or "<suffix>.N" beside earlier ones), never
// over an earlier kept copy. The path it now has, or why it stayed where it was.
Expected<std::filesystem::path> set_aside(const std::filesystem::path& path, std::string_view suffix);

// Reads a whole file; empty when it cannot be read or is larger than max_bytes.
std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes = 256u << 20);

// The per-user data folder: the override when set (from --user-dir), otherwise $XDG_DATA_HOME/Stillframe
// or ~/.local/share/Stillframe. Created on first use.
std::filesystem::path user_data_dir();
void set_user_data_dir_override(const std::filesystem::path& dir);

// Looks for "--user-dir DIR" or "--user-dir=DIR" in argv and applies it; fails when the option is
// present but has no value.
Expected<void> apply_user_dir_option(int argc, char** argv);

}  // namespace engine
