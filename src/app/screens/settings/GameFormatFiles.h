#pragma once
// Game formats on disk: named sets of match settings, one JSON object a file, in "gameformats" of the
// user folder. A file holds "format_name" and the settings keys.
//
// Names come from the player, and files from anyone who can write to the folder, so both are
// distrusted: a name becomes a plain file name inside the folder or nothing at all, and a file that
// cannot be read, is too large or holds no named object is skipped with a warning.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace app {

class GameFormatFiles {
 public:
  static constexpr const char* FOLDER = "gameformats";
  static constexpr const char* EXTENSION = ".gameformat";
  static constexpr const char* UNNAMED = "unnamed format";
  static constexpr const char* LOG = "GameFormats";
  // Far above any real format (about 1.5 KB); keeps a planted file from filling memory.
  static constexpr std::size_t MAX_FILE_BYTES = 64u << 10;
  // File names longer than this are refused by common file systems anyway.
  static constexpr std::size_t MAX_NAME_BYTES = 200;

  // `user_dir` is the per-user folder that holds the formats folder.
  explicit GameFormatFiles(std::filesystem::path user_dir);

  std::filesystem::path folder() const { return user_dir_ / FOLDER; }
  // Creates the formats folder (one level) when it is missing.
  bool make_formats_folder() const;

  // The name a format is saved under: trimmed, "unnamed format" when blank, the characters file
  // names cannot hold replaced by "_". Fails for names that would still not make a plain, visible
  // file of the folder (leading dot, control characters, too long).
  static engine::Expected<std::string> format_file_name(std::string_view name);
  // Writes a deep copy of the format with "format_name" set, atomically, replacing a file of that
  // name; gives the name used.
  engine::Expected<std::string> save_format(const engine::Dictionary& format, std::string_view name) const;
  // Every readable format directly in the folder, by file name (the file system's own order differs
  // between machines, and the menu should not).
  std::vector<engine::Dictionary> load_all_formats() const;

 private:
  std::filesystem::path user_dir_;
};

}  // namespace app
