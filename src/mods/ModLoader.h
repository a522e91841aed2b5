#pragma once
// Decides once per launch whether mods load, then finds the player's mod packages, checks them and
// their manifests, orders the mods and mounts what loads. `launch` is the loader's construction: the
// gate file "modded.json" and its three gates (version transition, crash, the player's switch), then
// for a loading launch the crash mark, the caches, the boot log, the preparation steps and
// `find_and_start_mods` (search, read, check, order, mount, start, save the caches). The start-up
// screen then calls `start`; the main scene calls `mark_launch_clean` at the end of its own start-up.
// The mods' entry scripts run through a ModScriptHost (LuaScriptHost in the game).
//
// A package is checked before it touches res://: only packages holding a mod that is started are
// mounted, so a disabled, duplicate, refused or manifest-less package changes no game file (a resource
// pack outside the mod list would change simulation data that the mod fingerprint does not cover).
//
// `_hash_file` may be called from any thread; everything else belongs to the thread that made the
// loader.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Expected.h"
#include "engine/ResourceTree.h"
#include "engine/Variant.h"
#include "mods/ZipMount.h"

namespace engine {
class ClassRegistry;
}

namespace mods {

namespace repository {
class WorkshopSubscriptions;
}

inline constexpr std::string_view CL_VERSION = "4.1.0";
inline constexpr std::string_view HASH_CACHE_FILE = "mod_hash_cache.json";
inline constexpr std::string_view MANIFEST_CACHE_FILE = "mod_manifest_cache.json";
inline constexpr std::string_view MODS_FOLDER = "mods";
inline constexpr std::string_view METADATA_ENTRY = "_metadata";
inline constexpr std::string_view ENTRY_SCRIPT_PREFIX = "modmain";
inline constexpr std::string_view ENTRY_SCRIPT_ENDING = ".lua";
// Every loaded manifest carries this id, whatever the package said.
inline constexpr std::string_view MANIFEST_ID = "12345";

// The MD5 of a file as 32 lower-case hex digits; nothing when it cannot be read. Any thread.
std::optional<std::string> md5_of_file(const std::filesystem::path& path);

// Mods whose work is now part of the game: never listed or started.
struct MergedMod {
  std::string_view name;
  std::string_view friendly_name;
  bool counts_as_present;
};
inline constexpr MergedMod knownMergedModNames[] = {
    {"char_loader", "Character Loader", true},
    {"tamselModOptions", "Mod Options Menu", true},
    {"_pell_search_bar", "Better Character Select", false},
};

// A mod accepted this launch. The records are shared: the same one stands in all_mods and in
// active_mods or inactive_mods.
struct ModRecord {
  // The entry script's path in res://; kept for the load order.
  std::string script_path;
  // The record still holds its script item (until the mod started, or was left out).
  bool has_script = true;
  // The script host loaded the entry script.
  bool script_loaded = false;
  std::string hash;
  engine::Dictionary manifest;
  std::string mod_folder;
  std::string package;  // the package's path as found

  std::string name() const {
    return manifest.get("name").is_string() ? manifest.get("name").as_string() : "";
  }
  std::string friendly_name() const;
  // The record as other layers see it: [hash, manifest], with the script path first while it has one.
  engine::Array to_array() const;
};
using ModRecordPtr = std::shared_ptr<ModRecord>;

struct OverwriteRecord {
  std::string subfolder;
  engine::Variant priority;
  std::string hash;
};

struct RefusedPackage {
  std::string path;
  std::string reason;
};

// The store's install information of one subscribed Workshop item.
struct WorkshopItemInstall {
  bool ret = false;
  std::filesystem::path folder;
};

// Runs the mods' entry scripts (the Lua host). Without one, an entry script loads when it can be read
// and starting does nothing.
class ModScriptHost {
 public:
  virtual ~ModScriptHost() = default;
  // Compiles the entry script; an error keeps the mod from being activated.
  virtual engine::Expected<void> load_entry(const ModRecord& record, const std::string& source) = 0;
  // Runs an active mod's entry script, once every package that loads is mounted.
  virtual engine::Expected<void> start_entry(const ModRecord& record) = 0;
};

// What the start-up screen offers the loader's `start`.
class BootProgress {
 public:
  virtual ~BootProgress() = default;
  virtual void set_status(const std::string& text) = 0;
  virtual void set_progress(double percent) = 0;
  virtual void add_log(const std::string& text) = 0;
  // A line under the status that stays until the screen goes on.
  virtual void set_detail(const std::string& /*text*/) {}
};

inline constexpr std::string_view GATE_FILE = "modded.json";
inline constexpr std::string_view GATE_TEMP_FILE = "modded.json.tmp";
inline constexpr std::string_view BOOT_LOG_FILE = "logs/mod_load.log";

inline constexpr std::string_view REASON_NOT_CHECKED = "not checked yet";
inline constexpr std::string_view REASON_VERSION = "mods disabled for this version";
inline constexpr std::string_view REASON_CRASH = "previous launch did not finish";
inline constexpr std::string_view REASON_SWITCH = "mods disabled in options";
inline constexpr std::string_view REASON_LOADING = "loading";
inline constexpr std::string_view REASON_GATE_UNWRITABLE = "the crash mark in modded.json could not be written";

struct ModLoaderConfig {
  std::filesystem::path user_dir;
  // The install folder's "mods" (or --mods DIR).
  std::filesystem::path mods_dir;
  bool is_mobile_device = false;
  // The subscribed Workshop items' install information, in subscription order; empty without a store.
  std::function<std::vector<WorkshopItemInstall>()> workshop_items;
  engine::ResourceTree* tree = nullptr;
  ModScriptHost* scripts = nullptr;
  // Sees every boot log line too (the file and the console get them anyway).
  std::function<void(const std::string&)> boot_log;
  ZipLimits zip_limits;

  // Milliseconds since the program started: the boot log's stamps and `last_step_ms`.
  std::function<std::int64_t()> clock_ms;
  // The version-transition gate's calls of Global; unset, the gate never fires.
  std::function<bool()> should_disable_mods_for_version_transition;
  std::function<void()> mark_mod_sensitive_version_opened;
  // Steps of a loading launch that other subsystems own, in the order they run; unset ones do
  // nothing. The loader's state-sounds extension, before any move state is built:
  std::function<void()> install_state_sounds;
  // The pending Workshop and repository installs (install, repository install, reconcile, ensure
  // subscriptions), before the search, so that what they move into the mods folder is found; unset,
  // the install store's own step runs (after the file manager's queued deletions):
  std::function<void()> apply_pending_installs;
  // The Workshop the install store's own step keeps the subscriptions of; none leaves them alone.
  repository::WorkshopSubscriptions* workshop_subscriptions = nullptr;
  // The store SDK's start, before the search lists the Workshop subscriptions:
  std::function<void()> start_store;
  // The character overwrite pass of `start`; it calls done once, possibly a frame later, and should
  // test abort_requested() between steps. Unset, there is nothing to apply.
  std::function<void(std::function<void()> done)> overwrite_pass;
  // Whether the store's start-up ran this launch: only then does the version carry the fingerprint.
  std::function<bool()> store_started;
  // The classes scenes are built with; set, a package that breaks one of the game's scenes is refused.
  const engine::ClassRegistry* scene_classes = nullptr;
};

class ModLoader {
 public:
  explicit ModLoader(ModLoaderConfig config);
  ~ModLoader();

  // The construction of a launch: the gates, then for a loading launch everything up to the started
  // mods. Once per launch, before the first scene.
  void launch();
  // The start-up screen's sequence: reports to `progress` (may be null), waits for frames through
  // `next_frame` and calls `done` once, at least one frame later.
  using Done = std::function<void()>;
  void start(BootProgress* progress, std::function<void(Done)> next_frame, Done done);
  // Asks a running `start` to skip the rest of the overwrite pass.
  void request_abort();
  bool abort_requested() const { return _abort_requested; }
  // This launch got through the main scene's start-up: the crash mark goes.
  void mark_launch_clean();

  // The gate file as a JSON object, or nothing when it is missing, unreadable, too large or no object.
  static std::optional<engine::Dictionary> _parse_json_dict(const std::filesystem::path& path);
  // Writes the gate file through "modded.json.tmp" and a rename over the old one, so the old file
  // stays whole until the new one is complete. False (and a console warning) when it failed.
  static bool _write_modded_json(const std::filesystem::path& user_dir, const engine::Dictionary& data);
  // The main menu's switch: sets `modsEnabled` for the next launch, keeping the rest of the file.
  static bool write_mods_switch(const std::filesystem::path& user_dir, bool enabled);

  // True once every gate passed, for the rest of the run.
  bool active = false;
  bool _mods_allowed = false;
  std::string _mods_load_reason = std::string(REASON_NOT_CHECKED);
  std::int64_t last_step_ms = 0;
  // Set when the matching gate fired during this launch; the UI layer copies them to Global.
  bool mods_disabled_by_version_transition = false;
  bool mods_disabled_by_crash = false;
  // Set by `start` once the mods are loaded: from then on the online layer asks which mods matter
  // (ModFingerprint over active_mods), and, after the store's start-up, the version carries
  // MOD_FINGERPRINT ("" without mods that change the simulation).
  bool hash_check_installed = false;
  std::string MOD_FINGERPRINT;

  // Reads "mod_hash_cache.json" and "mod_manifest_cache.json"; a missing or broken file starts empty.
  void _load_manifest_cache();
  // Reads the player's disabled mods from the saved mod list state.
  void _load_disabled_mods();
  // Search, read, check, order, mount and start, then save the caches.
  void find_and_start_mods();

  // The packages found, in order.
  std::vector<std::filesystem::path> _collect_mod_files();

  // The MD5 of the file as 32 lower-case hex digits: from the run's memo, the hash cache, or read.
  // Thread-safe.
  engine::Expected<std::string> _hash_file(const std::filesystem::path& path);
  // "path|mtime|ctime|size|device:inode", times to the nanosecond; empty when the file cannot be
  // looked at.
  static std::string _hash_stat_key(const std::filesystem::path& path);
  // The manifest at a res:// path of the mounted tree, when it is readable JSON holding an object.
  std::optional<engine::Dictionary> _readMetadata(const std::string& path) const;

  // Load order: priority ascending, then the entry script's path by code point.
  static bool _compareScriptPriority(const ModRecordPtr& a, const ModRecordPtr& b);
  static bool _compareOverwritePriority(const OverwriteRecord& a, const OverwriteRecord& b);

  // Records kept for the run.
  std::vector<std::string> _modZipFiles;
  std::vector<ModRecordPtr> all_mods;
  std::vector<ModRecordPtr> active_mods;
  std::vector<ModRecordPtr> inactive_mods;
  std::map<std::string, bool> disabled_mod_names;
  std::map<std::string, std::vector<std::string>> mods_w_missing_depend;
  std::map<std::string, std::string> mods_w_load_errors;
  std::vector<OverwriteRecord> mods_w_overwrites;
  std::map<std::string, std::string> zips_by_name;
  std::map<std::string, bool> seen_mod_dirs;
  std::map<std::string, bool> mergedModsDetected;
  bool hasMergedModInstalled = false;
  // One line per mod left out for a missing dependency ("FRIENDLY: Missing Dependency: [a, b]"), then
  // per mod that failed to load or start or was refused ("NAME: error"): the start-up screen's and
  // the main menu's window's lines.
  std::vector<std::string> not_started_lines() const;
  // The main menu's alert of merged mods showed this run (it survives reloads of the main scene).
  bool shownMergedModWarning = false;
  // Packages left out, with the reason (refused archives, packages without a mod).
  std::vector<RefusedPackage> refused_packages;
  // Mod folders left out before they became records (no or a bad manifest, a taken identity), with
  // the console's reason; `path` is the package's.
  struct RefusedMod {
    std::string path;
    std::string mod_folder;
    std::string reason;
  };
  std::vector<RefusedMod> refused_mods;

  // What this launch did, for the tests and the start-up figures.
  int archives_read = 0;
  int hashes_computed = 0;

 private:
  struct Package {
    std::string path;
    std::string hash;
    std::shared_ptr<ZipMount> mount;  // opened once an entry needs reading
    std::vector<std::string> entries;
  };

  void log(const std::string& text) { _boot_log(text); }
  void print(const std::string& text);
  void _boot_log(const std::string& text);
  void _open_boot_log();
  void _finish_boot();
  void _set_boot_status(const std::string& text, double percent);
  void _prepare_mods();
  void _clear_import_packs();
  std::int64_t now_ms() const;
  void _init_mods(Package& package);
  bool open_package(Package& package);
  void check_mod_entry(Package& package, const std::string& script_entry);
  void activate(const ModRecordPtr& record);
  // After the starts: a package none of whose mods started leaves res:// and the package list.
  void _unmount_packages_without_started_mods();
  // With scene_classes: why the mounted package leaves a game scene unloadable, if it does.
  std::optional<std::string> _broken_game_scene(const Package& package) const;
  // Takes the package out of res:// and its mods out of the run, each with the reason as its error.
  void _refuse_package_mods(Package& package, const std::string& reason);
  // True when the mod was activated; false defers it (first pass) or reports it (second).
  bool _dependencyCheck(const ModRecordPtr& record, bool second_pass);
  void _save_manifest_cache();

  ModLoaderConfig config_;
  BootProgress* _boot_progress = nullptr;
  std::unique_ptr<std::ofstream> _boot_log_file;
  bool _abort_requested = false;
  std::vector<Package> packages_;
  std::vector<ModRecordPtr> mods_w_depend_;
  std::set<std::string> read_paths_;

  // Guarded by hash_mutex_: shared with other threads' _hash_file.
  std::mutex hash_mutex_;
  std::map<std::string, std::string> hash_memo_;
  engine::Dictionary hash_cache_;
  bool hash_cache_changed_ = false;

  engine::Dictionary manifest_cache_;
  bool manifest_cache_changed_ = false;
};

}  // namespace mods
