#pragma once
// What the game installs from the mod repository and the Workshop, kept apart from the mods folder
// until the next start: the pending repository downloads ("modio_pending.json") with their inbox,
// the installed repository mods ("modio_installed.json"), the Workshop install entries
// ("workshop_installed.json") with their inbox, and the local Workshop collections
// ("workshop_collections.json"). Mods are never replaced while the game runs: the loader calls
// apply_pending_installs before it looks for mods.
//
// Every file is written whole through a temporary and a rename, so a kill at any moment leaves the
// old or the new file. A file that does not parse reads as empty but is moved aside to
// "<name>.damaged" at the next start or before the next write, never silently overwritten; entries of
// the wrong shape that the start drops are named in the log and the original is kept the same way. Paths read from these files are
// used only inside the folders the store manages (the mods folder, the inboxes, the cache). Item styles
// are never copied: the style list reads them from the item folders.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
inline constexpr const char* COLLECTIONS_DB = "workshop_collections.json";
inline constexpr const char* COLLECTION_SUMMARY = "Local Workshop collection";
// The store's item state bit of a subscription.
inline constexpr std::uint32_t STATE_SUBSCRIBED = 1;

// What keeping the subscriptions needs of the store's Workshop; the Workshop client implements it.
class WorkshopSubscriptions {
 public:
  virtual ~WorkshopSubscriptions() = default;
  // The store's start-up ran and its binding is loaded.
  virtual bool store_started() const = 0;
  // The running application's id; 0 without the store.
  virtual std::int64_t running_app_id() const = 0;
  // The application whose Workshop the game serves.
  virtual std::int64_t workshop_app_id() const = 0;
  // The store's state bits of an item.
  virtual std::uint32_t item_state(std::uint64_t item_id) = 0;
  virtual void subscribe_item(std::uint64_t item_id) = 0;
};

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

  // The mods folder (mods::mods_folder), made when missing.
  static std::filesystem::path default_mods_dir(const std::filesystem::path& user_dir, bool is_mobile_device);
  // The mods folder this store installs into, made when missing.
  const std::filesystem::path& mods_dir() const;

  // --- repository downloads (InstallStoreRepository.cpp)
  nlohmann::json modio_pending() const;
  // "modio_inbox/<id>/modio_<id>_<safe name>.zip", the folder made; nullopt for a refused id.
  std::optional<std::filesystem::path> modio_download_path(std::string_view mod_id, const nlohmann::json& file_record);
  // Records a finished download; file_record gives "id", "filesize" and maybe "filehash"."md5". Refused
  // (false) for a bad id, a file outside the mod's inbox folder, a file whose size differs from
  // "filesize", or one whose MD5 differs from the value the record carries (that file is deleted; an
  // earlier pending download of the mod stays as it was). A record without an MD5 is checked by size.
  bool modio_record_pending(std::string_view mod_id, const nlohmann::json& meta, const std::filesystem::path& path,
                            const nlohmann::json& file_record);
  void modio_discard(std::string_view mod_id);
  void modio_install_pending();

  // --- installed repository mods (InstallStoreRepository.cpp)
  nlohmann::json installed() const;
  nlohmann::json get_installed(std::string_view mod_id) const;
  void record_installed(std::string_view mod_id, const nlohmann::json& record);
  // Drops the record and queues its file for deletion at the next start.
  void queue_uninstall(std::string_view mod_id);
  void reconcile_installed();

  // --- Workshop entries; an item id is given as decimal text or as a number.
  nlohmann::json load_db() const;
  void save_db(const nlohmann::json& db);
  // The install entry; an empty object when there is none, it is no object or the id is refused.
  nlohmann::json get_entry(std::string_view item_id) const;
  nlohmann::json get_entry(std::uint64_t item_id) const { return get_entry(std::to_string(item_id)); }
  bool is_managed(std::string_view item_id) const { return !get_entry(item_id).empty(); }
  bool is_managed(std::uint64_t item_id) const { return !get_entry(item_id).empty(); }
  // Whether the entry's "mods" or "styles" is a non-empty list.
  static bool has_local_copies(const nlohmann::json& entry);
  // An item the store client installed in its own folder: an entry without local copies. The meta's
  // "title", "author", "preview_url" (texts) and "time_updated" (a whole number) count only with their
  // types; titles and authors are cut to MAX_TITLE_CHARS, and an address past MAX_URL_BYTES is dropped.
  // The updated entry; an empty object for a refused id.
  nlohmann::json record_subscription(std::string_view item_id, const nlohmann::json& meta);
  nlohmann::json record_subscription(std::uint64_t item_id, const nlohmann::json& meta) {
    return record_subscription(std::to_string(item_id), meta);
  }
  // Copies the item folder's mod (".zip", ".qvrpack") files into the item's inbox, to be installed at
  // the next start; hidden entries and links are passed over. False when nothing could be staged, and
  // then the inbox and the entry are as they were.
  bool stage_item(std::string_view item_id, const nlohmann::json& meta, const std::filesystem::path& source_folder);
  bool stage_item(std::uint64_t item_id, const nlohmann::json& meta, const std::filesystem::path& source_folder) {
    return stage_item(std::to_string(item_id), meta, source_folder);
  }
  // Puts the staged mods in place. The style copies in "custom" that earlier versions recorded in an
  // entry's "styles" are dropped from the entry and left where they are, as the player's own files.
  void install_pending();
  // Queues the entry's copies for deletion at the next start, removes its inbox folder and cached zips
  // ("workshop_cache/workshop_<id>_*.zip") and drops the entry, whether or not there was one.
  void uninstall(std::string_view item_id);
  void uninstall(std::uint64_t item_id) { uninstall(std::to_string(item_id)); }
  // Subscribes again to every item with local copies that the store no longer lists as subscribed;
  // only while the store runs the game's own Workshop application.
  void ensure_subscriptions(WorkshopSubscriptions& workshop);

  // Moves the install files that do not read aside ("<name>.damaged"), saying so; the start's first step.
  void keep_damaged_files() const;
  // Drops stale pending values (Workshop and repository) and installed records whose file is gone;
  // entries of the wrong shape are named in the log and the original is kept as "<name>.damaged".
  void reconcile();

  // --- local collections of Workshop items (InstallStoreCollections.cpp)
  // The file's object with "collections" (a list) and "next_id" (a whole number) always present.
  nlohmann::json load_collections_db() const;
  void save_collections_db(const nlohmann::json& db);
  // The collections that are objects, in stored order.
  nlohmann::json list_collections() const;
  // The first collection with that id; an empty object when none.
  nlohmann::json get_collection(std::int64_t collection_id) const;
  // Appends a new collection with the next id (never reused) and gives it.
  nlohmann::json create_collection(const std::string& name);
  void delete_collection(std::int64_t collection_id);
  // Appends a snapshot of a Workshop item record; false for an empty record, a record whose "id" is
  // no item id, an item already there, a snapshot past MAX_SNAPSHOT_BYTES or no such collection.
  bool add_item(std::int64_t collection_id, const nlohmann::json& record);
  bool remove_item(std::int64_t collection_id, std::string_view item_id);
  bool has_item(std::int64_t collection_id, std::string_view item_id) const;

  static constexpr std::size_t MAX_TITLE_CHARS = 256;
  static constexpr std::size_t MAX_URL_BYTES = 2048;
  static constexpr std::size_t MAX_DESCRIPTION_CHARS = 8000;
  static constexpr std::size_t MAX_SNAPSHOT_BYTES = 256u << 10;

 private:
  std::filesystem::path user(const char* name) const { return user_dir_ / name; }
  // Reading and writing the files, with keep_damaged_files (InstallStoreFiles.cpp).
  nlohmann::json load(const char* name) const;
  void save(const char* name, const nlohmann::json& value);
  void keep_aside_if_damaged(const char* name) const;
  // Saves kept; with dropped (keys of malformed entries) the original is copied aside first.
  void save_without(const char* name, const nlohmann::json& kept, const std::vector<std::string>& dropped);

  std::filesystem::path user_dir_;
  std::filesystem::path mods_dir_;
  files::FileManager* files_ = nullptr;
};

// The start-up step: the file manager's queued deletions, then install_pending, modio_install_pending,
// reconcile and, with a Workshop, ensure_subscriptions, in that order.
void apply_pending_installs(const std::filesystem::path& user_dir, const std::filesystem::path& mods_dir,
                            WorkshopSubscriptions* workshop = nullptr);

}  // namespace mods::repository
