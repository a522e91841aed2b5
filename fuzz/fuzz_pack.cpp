// Imports arbitrary bytes as a pack into a scratch user folder: nothing may crash, every file an import
// writes must lie in a category folder, and a listing must agree with the import it predicts.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/FileManager.h"

namespace {
namespace fs = std::filesystem;

const fs::path& scratch() {
  static const fs::path root =
      fs::temp_directory_path() / ("stillframe-fuzz-pack-" + std::to_string(::getpid()));
  return root;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path root = scratch();
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / "user", ec);
  const fs::path pack = root / "in.qvrpack";
  std::ofstream(pack, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  files::FileManager manager(root / "user", root / "user" / "mods");
  const files::PackReadResult listed = manager.list_pack(pack);
  manager.import_pack(pack);
  const files::PackReadResult& imported = manager.last_import();
  if (listed.ok != imported.ok || listed.imported != imported.imported) std::abort();
  if (imported.ok && imported.imported == 0) std::abort();
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), root);
    if (rel == "in.qvrpack") continue;
    const std::string top = rel.begin()->string();
    const std::string category = std::next(rel.begin())->string();
    if (top != "user" || (category != "mods" && category != "custom" && category != "replay")) std::abort();
    // Temporary files never stay behind.
    if (rel.filename().string().ends_with(".tmp")) std::abort();
  }
  return 0;
}
