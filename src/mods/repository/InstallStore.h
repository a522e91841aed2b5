#pragma once
// What the game installs from the mod repository and the Workshop, kept apart from the mods folder
// until the next start: the pending repository downloads ("modio_pending.json") with their inbox,
// the installed repository mods ("modio_installed.json"), the Workshop install entries
// ("workshop_installed.json") with their inbox. Mods are never replaced while the game runs: the
// loader calls apply_pending_installs before it looks for mods.
//
// Every file is written whole through a temporary and a rename, so a kill at any moment leaves the
// old or the new file. A file that does not parse reads as empty but is moved aside to
// "<name>.damaged" before the next write, never silently overwritten.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace files {
class FileManager;
}

namespace mods::repository {

inline constexpr const char* DB_PATH = "workshop_installed.json";
inline constexpr const char* INBOX_DIR = "workshop_inbox";
inline constexpr const char* CACHE_DIR = "workshop_cache";
inline constexpr const char* MODIO_PENDING_DB = "modio_pending.json";
inline constexpr const char* MODIO_INBOX_DIR = "modio_inbox";
inline constexpr const char* INSTALLED_DB = "modio_installed.json";

class InstallStore {
 public:
  // files: the run's file manager, which queues removals; without one nothing can be queued.
  InstallStore(std::filesystem::path user_dir, std::filesystem::path mods_dir, files::FileManager* files = nullptr);

  // Ids from the service become folder and file names: decimal digits only (at most 18, so they fit
  // a whole number), else refused.
  static bool valid_id(std::string_view id);
  // The file manager's safe name; empty when unusable.
  static std::string safe_file_name(std::string_view name);
  // Lower-case hex MD5 of a file, empty when it cannot be read.
  static std::string file_md5(const std::filesystem::path& path);

  const std::filesystem::path& mods_dir() const { return mods_dir_; }

  // --- repository downloads
  nlohmann::json modio_pending() const;
  // "modio_inbox/<id>/modio_<id>_<safe name>.zip", the folder made; nullopt for a refused id.
  std::optional<std::filesystem::path> modio_download_path(std::string_view mod_id, const nlohmann::json& file_record);
  // Records a finished download; file_record gives "id" and "filehash"."md5". Refused (false) for a bad
  // id, a file outside the mod's inbox folder, or a file whose MD5 differs from the service's value
  // (that file is deleted; an earlier pending download of the mod stays as it was).
  bool modio_record_pending(std::string_view mod_id, const nlohmann::json& meta, const std::filesystem::path& path,
                            const nlohmann::json& file_record);
  void modio_discard(std::string_view mod_id);
  void modio_install_pending();

  // --- installed repository mods
  nlohmann::json installed() const;
  nlohmann::json get_installed(std::string_view mod_id) const;
  void record_installed(std::string_view mod_id, const nlohmann::json& record);
  // Drops the record and queues its file for deletion at the next start.
  void queue_uninstall(std::string_view mod_id);
  void reconcile_installed();

  // --- Workshop entries
  nlohmann::json load_db() const;
  void save_db(const nlohmann::json& db);
  void install_pending();
  // Queues the entry's copies for deletion at the next start, removes its inbox folder and cached zips
  // ("workshop_cache/workshop_<id>_*.zip") and drops the entry, whether or not there was one.
  void uninstall(std::string_view item_id);

  // Drops stale pending values (Workshop and repository) and installed records whose file is gone.
  void reconcile();

 private:
  std::filesystem::path user(const char* name) const { return user_dir_ / name; }
  nlohmann::json load(const char* name) const;
  void save(const char* name, const nlohmann::json& value);

  std::filesystem::path user_dir_;
  std::filesystem::path mods_dir_;
  files::FileManager* files_ = nullptr;
};

// The start-up step: the file manager's queued deletions, then install_pending, modio_install_pending
// and reconcile, in that order.
void apply_pending_installs(const std::filesystem::path& user_dir, const std::filesystem::path& mods_dir);

}  // namespace mods::repository
