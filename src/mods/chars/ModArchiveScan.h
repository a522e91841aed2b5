#pragma once
// The character select's scan of the mounted mod archives, on one worker thread: each archive's MD5,
// its mod folders, which of their mods are server-side, and the current character cache pack of each
// mod; stale packs of the same mod are listed and deleted on the main thread once the worker is
// joined. The worker owns its results until it ends and hands them over once, under the lock; the
// progress texts are read as copies. Cache packs are keyed by package MD5 (the pack names carry it), so
// two installed archives of a mod with the same name and author never delete each other's current pack.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"
#include "mods/ZipMount.h"

namespace mods::chars {

// Paths holding this are the import's own files, never a mod folder's.
inline constexpr std::string_view IMPORT_SUFFIX = ".import";

struct ScanResults {
  std::map<std::string, std::string> hash_to_folder;
  std::map<std::string, std::vector<std::string>> hash_folders;
  // The archives' MD5s in scan order (folder_to_hash's "first").
  std::vector<std::string> hash_order;
  std::map<std::string, bool> server_folders;
  std::vector<std::string> serverMods;
  // Network.hash_to_folder: MD5 -> the archive's folders joined with ", ".
  std::map<std::string, std::string> network_hash_to_folder;
  std::map<std::string, std::string> charPackages;
  // The same packs by package: MD5 -> manifest name -> pack path. Two archives of one mod name hold
  // their own packs here; the import looks its pack up by its package first.
  std::map<std::string, std::map<std::string, std::string>> hash_charPackages;
  std::vector<std::string> _files_to_delete;
};

// The cleaned name of the mod's current cache pack: NAME-AUTHOR-MD5-VERSIONLETTER.pck, name, author
// and version without the characters a node name may not hold (the import's _char_cache_name and
// _is_char_cache_of); the scan's defaults.
std::string default_char_cache_name(const engine::Dictionary& metadata, const std::string& md5);
bool default_is_char_cache_of(const std::string& file_name, const engine::Dictionary& metadata);

// The mod folders of an archive from its entry paths, in entry order: the top-level folders holding a
// "_metadata" file, or the first folder alone; empty for an empty archive. Paths holding the import
// suffix are skipped. Folders are written "res://NAME".
std::vector<std::string> _zip_mod_folders(const std::vector<std::string>& entries);

// Global.mod_import_cache: the results of the run's last normal scan under their signature.
struct ScanCache {
  std::string signature;
  ScanResults results;
  bool valid = false;
};

// The archive paths sorted, joined "|", "::", the cache paths sorted, joined "|".
std::string _mod_cache_signature(const std::vector<std::string>& archives, const std::vector<std::string>& caches);

struct ScanConfig {
  // ModLoader._modZipFiles.
  std::vector<std::string> zip_files;
  // The user folder's "char_cache".
  std::filesystem::path cache_dir;
  // ModLoader._hash_file (thread-safe); unset, the archive is hashed here.
  std::function<engine::Expected<std::string>(const std::filesystem::path&)> hash_file;
  // The current cache pack's name of a mod (its manifest, package MD5) and whether a file name is
  // another version's pack of that mod; unset, the import's rules (default_*) are used.
  std::function<std::string(const engine::Dictionary& metadata, const std::string& md5)> char_cache_name;
  std::function<bool(const std::string& file_name, const engine::Dictionary& metadata)> is_char_cache_of;
  ZipLimits zip_limits;
  // The run's scan cache; may be null.
  ScanCache* cache = nullptr;
  // Console lines ("Mod is not a readable zip: ...").
  std::function<void(const std::string&)> print;
};

class ModArchiveScan {
 public:
  ModArchiveScan() = default;
  // Quitting while the worker runs: it stops after its current archive and is joined.
  ~ModArchiveScan();
  ModArchiveScan(const ModArchiveScan&) = delete;
  ModArchiveScan& operator=(const ModArchiveScan&) = delete;

  // Main thread: lists the cache packs, takes the results from the scan cache when its signature
  // matches, else starts the worker.
  void start(ScanConfig config);
  // Main thread, every frame: ends the scan once the worker has gone through every archive (the
  // Part's end of frame), then joins it and deletes stale packs. True once the scan has ended.
  bool poll();
  // Ends the scan at once; nothing is stored in the scan cache; the worker is joined later.
  void force_finish_mods(const std::string& reason);
  // Waits for an ended worker and deletes the stale packs (main thread).
  void _join_mod_thread();

  bool mods_finished() const { return _mods_finished; }
  bool joined() const { return !loadThread2.joinable(); }
  // The results, valid once the scan ended normally (empty after a forced end).
  const ScanResults& results() const { return results_; }
  // Global.loading_character and Global.loading_progress, copied under the lock.
  std::string loading_character() const;
  std::string loading_progress() const;
  const std::string& signature() const { return _mod_signature; }
  // Runs once, on the main thread, when the scan ends (normally or forced): mods_loaded.
  std::function<void()> mods_loaded;

  // The worker's body and one archive, callable directly by tests.
  static ScanResults load_mods(const ScanConfig& config, const std::vector<std::string>& caches,
                               const std::function<void(const std::string&, const std::string&)>& progress,
                               const std::atomic<bool>* stop);
  static void _load_mod_zip(const ScanConfig& config, const std::string& path, const std::vector<std::string>& caches,
                            ScanResults& results);

 private:
  void on_mods_load_finished();

  ScanConfig config_;
  std::thread loadThread2;
  std::atomic<bool> stop_{false};
  bool _mods_finished = false;
  bool from_cache_ = false;
  std::string _mod_signature;
  ScanResults results_;

  mutable std::mutex mutex_;  // guards what the worker hands over
  bool _mod_thread_done = false;
  std::optional<ScanResults> handed_over_;
  std::string loading_character_, loading_progress_;
  std::vector<std::string> files_to_delete_;
};

}  // namespace mods::chars
