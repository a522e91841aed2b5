/*
 * Decides which folder the mods are read from: an override shared by the whole process, else a
 * path derived from the device kind or the executable. The override is read and written under one
 * mutex. mods_folder works out its answer anew on each call, so a path fetched before the override
 * was set stays the old one.
 */
#include "mods/ModsFolder.h"

#include <mutex>
#include <string>
#include <string_view>

namespace mods {

namespace fs = std::filesystem;

namespace {

std::mutex& override_mutex() {
  static std::mutex mutex;
  return mutex;
}
fs::path& override_path() {
  static fs::path path;
  return path;
}

}  // namespace

engine::Expected<void> apply_mods_dir_option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string value;
    if (arg == "--mods") {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty())
        return engine::fail("--mods needs a folder");
      value = argv[i + 1];
    } else if (arg.rfind("--mods=", 0) == 0) {
      value = std::string(arg.substr(7));
      if (value.empty()) return engine::fail("--mods needs a folder");
    } else {
      continue;
    }
    std::error_code ec;
    if (!fs::is_directory(value, ec)) return engine::fail("cannot use \"" + value + "\" as the mods folder");
    // Stored as an absolute path, so a later change of the working directory does not move it.
    set_mods_folder_override(fs::absolute(value, ec));
    // The first --mods decides; later arguments are not looked at.
    return {};
  }
  return {};
}

fs::path install_folder() {
  std::error_code ec;
  // This link exists on Linux; where it cannot be read, the empty result makes mods_folder return
  // an empty path too.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

void set_mods_folder_override(const fs::path& folder) {
  std::lock_guard lock(override_mutex());
  override_path() = folder;
}

fs::path mods_folder(const fs::path& user_dir, bool is_mobile_device) {
  {
    std::lock_guard lock(override_mutex());
    if (!override_path().empty()) return override_path();
  }
  if (is_mobile_device) return user_dir / "mods";
  const fs::path install = install_folder();
  return install.empty() ? fs::path() : install / "mods";
}

}  // namespace mods
