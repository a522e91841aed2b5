#include "mods/chars/import/ImportLeftovers.h"

#include <string>
#include <string_view>
#include <system_error>

#include "mods/chars/import/CharImport.h"

namespace mods::chars {

namespace fs = std::filesystem;

namespace {

// The import's own packs and zip archives: both mount as packs.
bool is_pack(const fs::path& file) {
  const std::string name = file.filename().string();
  const auto ends_with = [&name](std::string_view end) {
    return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
  };
  return ends_with(PACK_EXTENSION) || ends_with(".zip");
}

// Empties one temp folder of the files `wanted` picks; false when the folder is no real folder of
// the user folder (a link in its place is removed as a link).
bool clear_folder(const fs::path& user_dir, std::string_view name, bool (*wanted)(const fs::path&)) {
  const fs::path folder = user_dir / name;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(folder, ec);
  if (ec || !fs::exists(status)) return true;
  const fs::path real_user = fs::canonical(user_dir, ec);
  const bool inside = !ec && fs::is_directory(status) && fs::canonical(folder, ec).parent_path() == real_user && !ec;
  if (!inside) {
    if (fs::is_symlink(status)) fs::remove(folder, ec);
    return false;
  }
  // Links inside are files to this walk: removed as links, never followed.
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code kind_ec;
    if (it->symlink_status(kind_ec).type() == fs::file_type::directory) continue;
    if (wanted(it->path())) files.push_back(it->path());
  }
  for (const fs::path& file : files) fs::remove(file, ec);
  return true;
}

}  // namespace

std::vector<fs::path> clear_import_leftovers(const fs::path& user_dir) {
  std::vector<fs::path> refused;
  if (!clear_folder(user_dir, TEMP_PACKS_DIR, is_pack)) refused.push_back(user_dir / TEMP_PACKS_DIR);
  if (!clear_folder(user_dir, TEMP_DIR, [](const fs::path&) { return true; })) refused.push_back(user_dir / TEMP_DIR);
  // Succeeds only when no subfolder is left (and never through a link: that is gone already).
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(user_dir / TEMP_DIR, ec))) fs::remove(user_dir / TEMP_DIR, ec);
  return refused;
}

}  // namespace mods::chars
