#pragma once
// The one service through which the menus manage user files (mods, styles, replays): the category
// registry, safe names and folder confinement, folder listing, deferred deletion, the shared sorting of
// list menus, pack files and list files. No Qt here, so the headless tool uses the same code.
//
// Every outcome meant for the player goes out as a text through `status_message`; console lines go to
// the log under "FileManager".

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Files.h"
#include "engine/Signal.h"
#include "engine/Variant.h"

namespace files {

inline constexpr std::string_view INVALID_NAME_CHARS = "<>:\"/\\|?*";
inline constexpr std::size_t MAX_NAME_LENGTH = 120;  // characters
inline constexpr std::string_view PACK_MAGIC = "QVRPACK";
inline constexpr std::string_view PACK_TYPE = "QVRPACK";
inline constexpr std::int64_t PACK_FORMAT_VERSION = 1;
inline constexpr std::string_view PACK_EXT = ".qvrpack";
inline constexpr std::string_view LIST_EXT = ".qvrlist";
// And bytes: with a list's or a pack's extension a safe name still makes a file name.
inline constexpr std::size_t MAX_NAME_BYTES = engine::MAX_FILE_NAME_BYTES - LIST_EXT.size();
static_assert(PACK_EXT.size() == LIST_EXT.size());
// The list a file window keeps its owner's current state in; no list of the player's may take its file.
inline constexpr std::string_view CURRENT_STATE_LIST = "_current_state";
inline constexpr std::uint64_t MAX_PACK_FILE_BYTES = 8ull << 30;
inline constexpr std::uint64_t MAX_ENTRY_BYTES = 512ull << 20;
inline constexpr std::size_t PACK_SNIFF_BYTES = 64u << 10;
inline constexpr std::size_t PACK_CHUNK_BYTES = 256u << 10;
inline constexpr std::uint32_t MAX_PACK_ENTRIES = 100000;
// A stored name is cut to 120 characters anyway; 4 bytes a character covers any UTF-8 name worth
// keeping, and a length past these ends the read instead of allocating what a header asks for.
inline constexpr std::uint32_t MAX_STORED_NAME_BYTES = 4 * MAX_NAME_LENGTH;
inline constexpr std::uint32_t MAX_STORED_CATEGORY_BYTES = 64;
// The legacy format is one encoded value and must be decoded whole; old packs are small, so a bound
// keeps a hostile one from taking gigabytes.
inline constexpr std::uint64_t MAX_LEGACY_PACK_BYTES = 128ull << 20;

enum class SortMode { NAME = 0, DATE = 1, ACTIVE = 2 };

struct ExportEntry {
  std::filesystem::path path;
  std::string category;
};

// One entry of a pack as read, with what an import did or would do with it.
struct PackEntryReport {
  std::string stored_name;
  std::string category;
  std::uint64_t size = 0;
  bool accepted = false;
  std::string note;  // the destination when accepted, the reason otherwise
};

struct PackReadResult {
  bool ok = false;     // the whole pack was read (entries may still have been refused)
  std::string reason;  // the pack_import_failed reason when not ok
  int imported = 0;    // files written (or, when only listing, files that would be)
  std::vector<PackEntryReport> entries;
};

class FileManager {
 public:
  // user_dir: the per-user data folder; mods_dir: the mods folder (beside the game on desktop systems).
  FileManager(std::filesystem::path user_dir, std::filesystem::path mods_dir);

  engine::Signal<std::string> status_message;
  engine::Signal<std::string, std::int64_t> pack_imported;
  engine::Signal<std::string, std::string> pack_import_failed;
  engine::Signal<std::string, std::string> file_copied;

  // --- categories
  // `extensions` (lower case, with the dot) are the only ones a pack may install into the category;
  // empty keeps what was registered before, or allows none when nothing was.
  void register_category(const std::string& category, const std::filesystem::path& dir_path,
                         std::vector<std::string> extensions = {});
  void unregister_category(const std::string& category);
  std::filesystem::path get_category_dir(const std::string& category) const;
  std::vector<std::string> category_extensions(const std::string& category) const;

  // --- names and paths
  static std::string _safe_name(std::string_view raw, std::string_view fallback = "");
  // Whether `path` is `base_dir` or lies below it, on canonical paths (symbolic links and ".." resolved).
  static bool _path_within(const std::filesystem::path& base_dir, const std::filesystem::path& path);
  // Whether `path` lies below a registered folder; a category folder itself is never managed.
  bool _is_managed_path(const std::filesystem::path& path) const;
  static std::vector<std::string> scan_directory_for_files(const std::filesystem::path& directory,
                                                           const std::vector<std::string>& extensions,
                                                           bool all_files = false, bool full_path = false);
  static engine::Variant _try_parse_json(std::string_view text);

  // --- deferred deletion; mark_for_deletion returns how many paths it newly queued.
  int mark_for_deletion(const std::vector<std::string>& paths);
  void unmark_for_deletion(const std::string& path);
  void _process_pending_deletions();
  // Removes what writes cut short left in the category folders (our temporary names only), unless
  // the process that wrote them still runs.
  void _clear_leftover_temp_files();
  std::filesystem::path pending_delete_path() const;

  // --- sorting of list menus
  static SortMode next_sort_mode(int mode);
  static std::string sort_label(int mode);
  engine::Array sort_items(engine::Array items, int mode, bool inverted);

  // --- packs
  bool export_pack(const std::vector<ExportEntry>& entries, const std::filesystem::path& destination_dir,
                   const std::string& package_name);
  bool import_pack(const std::filesystem::path& path);
  // Reads the pack and says per entry what an import would do, writing nothing and sending nothing.
  PackReadResult list_pack(const std::filesystem::path& path);
  static bool _is_qvrpack(const std::filesystem::path& path);
  bool copy_file_to_directory(const std::filesystem::path& path, const std::filesystem::path& directory,
                              const std::vector<std::string>& extensions, const std::string& category);
  // The pack path of the last successful export.
  const std::filesystem::path& last_export_path() const { return last_export_path_; }
  const PackReadResult& last_import() const { return last_import_; }

  // --- lists
  std::filesystem::path list_dir(const std::string& category) const;
  static void make_list_folder(const std::filesystem::path& list_dir_path);
  // The name used, or empty text when nothing was saved. A name that comes out as a reserved list's
  // (the current state, in any case) is refused.
  std::string save_list(const std::filesystem::path& list_dir_path, const engine::Dictionary& data,
                        const std::string& list_name);
  // Writes the reserved current-state list, which save_list never does.
  bool save_current_state(const std::filesystem::path& list_dir_path, const engine::Dictionary& state);
  static bool is_reserved_list_name(std::string_view safe_name);
  static engine::Dictionary load_list(const std::filesystem::path& list_dir_path,
                                      const std::string& list_name);
  static engine::Array load_all_lists(const std::filesystem::path& list_dir_path);
  static void delete_list(const std::filesystem::path& list_dir_path, const std::string& list_name);

  const std::filesystem::path& user_dir() const { return user_dir_; }

 private:
  struct Category {
    std::filesystem::path dir;
    std::vector<std::string> extensions;
  };
  PackReadResult read_pack(const std::filesystem::path& path, bool write);
  bool write_list(const std::filesystem::path& list_dir_path, const engine::Dictionary& data,
                  const std::string& name, const std::string& asked_name);
  void say(const std::string& text);

  std::filesystem::path user_dir_;
  std::map<std::string, Category> _category_dirs;
  SortMode _sort_mode = SortMode::NAME;
  bool _sort_inverted = false;
  std::filesystem::path last_export_path_;
  PackReadResult last_import_;
  bool quiet_ = false;  // listing a pack sends nothing
};

}  // namespace files
