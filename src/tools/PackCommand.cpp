/*
 * Exports, lists and imports pack files from the command line through a FileManager rooted in the
 * user folder. The manager reports in words through its status_message signal, so the command
 * listens before it starts any work and prints the last message as its result. Exit code 0 means
 * done, and 2 covers both bad usage and a refused pack.
 */
#include "tools/PackCommand.h"

#include <filesystem>
#include <ostream>

#include "engine/Files.h"
#include "files/FileManager.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: stillframe-sim pack export OUT.qvrpack CATEGORY FILE... | pack list FILE.qvrpack | "
    "pack import FILE.qvrpack\n";

// Headless, every category lives in the user folder (mods too), so --user-dir confines an import whole.
files::FileManager make_manager() {
  const fs::path user = engine::user_data_dir();
  return files::FileManager(user, user / "mods");
}

// An accepted entry's note is a path, of which only the file name is printed; a refused entry's
// note is the reason.
void print_entries(const files::PackReadResult& result, std::ostream& out) {
  for (const files::PackEntryReport& entry : result.entries) {
    if (entry.accepted) {
      out << "ok " << entry.category << " " << fs::path(entry.note).filename().string() << " " << entry.size
          << " bytes\n";
    } else {
      out << "refused: " << entry.note << "\n";
    }
  }
}

}  // namespace

int run_pack_command(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  files::FileManager manager = make_manager();
  std::string last_status;
  manager.status_message.connect([&last_status](const std::string& text) { last_status = text; });

  if (args[0] == "export") {
    if (args.size() < 4) {
      err << kUsage;
      return 2;
    }
    const fs::path pack(args[1]);
    std::vector<files::ExportEntry> entries;
    // Files start at the fourth argument and all share the one CATEGORY.
    for (std::size_t i = 3; i < args.size(); ++i) entries.push_back({fs::path(args[i]), args[2]});
    std::string stem = pack.filename().string();
    // export_pack takes a folder and a name without PACK_EXT. A bare file name has no parent path,
    // so the current folder stands in.
    if (stem.ends_with(files::PACK_EXT)) stem.resize(stem.size() - files::PACK_EXT.size());
    const fs::path dir = pack.has_parent_path() ? pack.parent_path() : fs::path(".");
    if (!manager.export_pack(entries, dir, stem)) {
      err << "stillframe-sim: " << last_status << "\n";
      return 2;
    }
    for (const files::ExportEntry& entry : entries)
      out << "packed " << entry.category << " " << entry.path.filename().string() << " "
          << fs::file_size(entry.path) << " bytes\n";
    out << last_status << "\n";
    return 0;
  }
  if ((args[0] == "list" || args[0] == "import") && args.size() == 2) {
    const bool import = args[0] == "import";
    files::PackReadResult result;
    if (import) {
      manager.import_pack(args[1]);
      result = manager.last_import();
    } else {
      result = manager.list_pack(args[1]);
    }
    // Printed before the overall result is checked, so the entries read so far show even when the
    // pack is refused.
    print_entries(result, out);
    if (!result.ok) {
      err << "stillframe-sim: " << (import ? last_status : "package refused: " + result.reason) << "\n";
      return 2;
    }
    out << (import ? last_status : std::to_string(result.imported) + " file(s) would be imported") << "\n";
    return 0;
  }
  err << kUsage;
  return 2;
}

}  // namespace tools
