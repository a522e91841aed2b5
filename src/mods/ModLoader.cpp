/*
 * Finds mod packages, decides which of their mods may run and starts those. _prepare_mods drives a
 * launch: it reads the disabled names and applies pending installs, then find_and_start_mods takes
 * the packages through hashing, manifest checks, dependencies, mounting and the start of their
 * entry scripts. A mod enters active_mods once its entry script is loaded and drops out again if
 * its package is refused or its start fails, with the reason kept in mods_w_load_errors. Each
 * Package holds its open archive, and a ModRecord refers back to its package by path.
 */
#include "mods/ModLoader.h"

#include <algorithm>

#include "engine/Files.h"
#include "engine/Json.h"
#include "mods/CoreSceneCheck.h"
#include "mods/ModManifest.h"
#include "mods/chars/CustomCharacters.h"
#include "mods/chars/import/ImportLeftovers.h"
#include "mods/repository/InstallStore.h"
#include "sim/match/CharacterRegistry.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

// The saved mod list state is read with the bound the caches have.
constexpr std::size_t MAX_LIST_STATE_BYTES = 16u << 20;
// The character select's shared image pack, at the top of the user folder.
constexpr std::string_view SHARED_IMAGE_PACK = "imagepack.zip";

std::string lower(std::string text) {
  // The lambda takes an unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold, as in names with non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool ends_with(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// A text of nothing but whitespace gives an empty string, which _dependencyCheck relies on to drop
// blank names. For "  ab " first is 2 and last is 3, so two characters are kept.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\v\f");
  return text.substr(first, last - first + 1);
}

// Looks only at the last part of the path and ignores its case, so the prefix and ending constants
// must be in lower case to match at all. An entry ending in a slash is a folder and never counts.
bool is_entry_script(const std::string& entry) {
  if (entry.empty() || entry.back() == '/') return false;
  const std::size_t slash = entry.rfind('/');
  const std::string file = lower(slash == std::string::npos ? entry : entry.substr(slash + 1));
  return file.compare(0, ENTRY_SCRIPT_PREFIX.size(), ENTRY_SCRIPT_PREFIX) == 0 &&
         ends_with(file, ENTRY_SCRIPT_ENDING);
}

std::string file_name_of(const std::string& path) { return fs::path(path).filename().string(); }

// Priorities are checked numbers; whole ones compare exactly.
int compare_priority(const engine::Variant& a, const engine::Variant& b) {
  // Going through doubles would make 9007199254740993 and 9007199254740992 equal; as integers they
  // stay apart. A mixed pair such as 2 and 2.5 falls through to the real comparison and gives -1.
  if (a.is_int() && b.is_int()) return a.as_int() < b.as_int() ? -1 : (a.as_int() > b.as_int() ? 1 : 0);
  const double x = a.to_real(), y = b.to_real();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// Falls back to name() when the manifest has no friendly name, an empty one or one that is not a
// string, so messages always have something to print.
std::string ModRecord::friendly_name() const {
  const engine::Variant value = manifest.get("friendly_name");
  return value.is_string() && !value.as_string().empty() ? value.as_string() : name();
}

// The script path comes first only while has_script is set, so the positions shift: three items
// with it, two (hash, manifest) without. A reader must look at the size before indexing.
engine::Array ModRecord::to_array() const {
  engine::Array record;
  if (has_script) record.push_back(script_path);
  record.push_back(hash);
  record.push_back(manifest);
  return record;
}

ModLoader::ModLoader(ModLoaderConfig config) : config_(std::move(config)) {
  // Without a step of its own, the install store puts what earlier runs downloaded in place; never
  // without both folders, or a relative path would land in the working folder.
  if (!config_.apply_pending_installs && !config_.user_dir.empty() && !config_.mods_dir.empty()) {
    // The paths and the subscriptions are captured by value, so the step does not depend on
    // config_ or on this loader's address.
    config_.apply_pending_installs = [user = config_.user_dir, mods = config_.mods_dir,
                                      workshop = config_.workshop_subscriptions] {
      repository::apply_pending_installs(user, mods, workshop);
    };
  }
}

ModLoader::~ModLoader() = default;

// The order matters: check_mod_entry looks names up in the disabled list, so it is loaded before
// the search, and pending installs are applied before the folders are scanned, so that what they
// put in place is found in this same launch.
void ModLoader::_prepare_mods() {
  _clear_import_packs();
  if (config_.install_state_sounds) config_.install_state_sounds();
  active = true;
  _load_disabled_mods();
  if (config_.apply_pending_installs) config_.apply_pending_installs();
  if (config_.start_store) config_.start_store();
  find_and_start_mods();
}

void ModLoader::_clear_import_packs() {
  const fs::path& user = config_.user_dir;
  for (const fs::path& folder : chars::clear_import_leftovers(user))
    log("not clearing " + folder.string() + ": it is not a folder of the user folder");
  std::error_code ec;
  // The error code overload does not throw on a file system error; the result is ignored, so a
  // pack that is absent or cannot be deleted does not stop the launch.
  fs::remove(user / SHARED_IMAGE_PACK, ec);
}

// Expects {"data": {"inactive": ["name", ...]}}. The old names are dropped first, so a file that
// is absent, too large or of another shape leaves no mod disabled. Items that are not strings are
// skipped one by one.
void ModLoader::_load_disabled_mods() {
  disabled_mod_names.clear();
  std::optional<std::string> text =
      engine::read_file(config_.user_dir / "lists" / "mods" / "_current_state.qvrlist", MAX_LIST_STATE_BYTES);
  if (!text) return;
  engine::JsonResult parsed = engine::parse_json(*text, MAX_LIST_STATE_BYTES, 16);
  if (!parsed || !parsed->is_dictionary()) return;
  const engine::Variant data = parsed->as_dictionary().get("data");
  if (!data.is_dictionary()) return;
  const engine::Variant inactive = data.as_dictionary().get("inactive");
  if (!inactive.is_array()) return;
  for (const engine::Variant& name : inactive.as_array()) {
    if (name.is_string()) disabled_mod_names[name.as_string()] = true;
  }
}

// Returns the packages in mounting order: the mods folder first, then the workshop items in the
// order given, then the user folder's mods on a mobile device. Sorting happens within each folder
// only, so a later folder's package still comes after, and wins over, an earlier one's.
std::vector<fs::path> ModLoader::_collect_mod_files() {
  std::vector<fs::path> found;
  std::set<std::string> seen;
  auto scan = [&](const fs::path& folder, std::string_view ending) {
    log("scanning mods in folder: " + folder.string());
    std::vector<fs::path> candidates;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that cannot be opened sets ec and the loop never runs; an error midway ends it and
    // keeps the files listed so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code kind_ec;
      if (it->is_directory(kind_ec)) continue;
      const std::string name = it->path().filename().string();
      if (!ending.empty() && !ends_with(name, ending)) continue;
      candidates.push_back(it->path());
    }
    // The listing's own order differs between machines, and the mounting order decides which package's
    // file wins at a path: sorted, two machines with the same mods mount the same game.
    std::sort(candidates.begin(), candidates.end());
    for (const fs::path& path : candidates) {
      // Paths are compared as normalized text, so "mods/./a.zip" and "mods/a.zip" count once.
      // Links are not resolved.
      if (seen.insert(path.lexically_normal().string()).second) found.push_back(path);
    }
  };
  // The empty ending accepts every file here, whatever its extension; one that is no archive is
  // refused later by open_package. The other folders take only names ending in ".zip", in exactly
  // that case.
  scan(config_.mods_dir, "");
  const std::vector<WorkshopItemInstall> items =
      config_.workshop_items ? config_.workshop_items() : std::vector<WorkshopItemInstall>{};
  log("workshop subscriptions: " + std::to_string(items.size()));
  for (const WorkshopItemInstall& item : items) {
    if (item.ret) scan(item.folder, ".zip");
  }
  if (config_.is_mobile_device) scan(config_.user_dir / MODS_FOLDER, ".zip");
  log("found " + std::to_string(found.size()) + " mod packages");
  return found;
}

// Reads through the resource tree, so a package's manifest is visible only while the package is
// mounted. The result is the parsed manifest alone, without the id and zip_path that
// check_mod_entry adds; any failure gives nullopt.
std::optional<engine::Dictionary> ModLoader::_readMetadata(const std::string& path) const {
  if (!config_.tree) return std::nullopt;
  engine::ResourceData bytes = config_.tree->read(path);
  if (!bytes) return std::nullopt;
  engine::Expected<engine::Dictionary> manifest = parse_manifest(*bytes);
  if (!manifest) return std::nullopt;
  return *manifest;
}

// Lower priority sorts first and so starts first. Equal priorities fall back to the script path,
// which keeps the starting order the same whatever order the mods were activated in.
bool ModLoader::_compareScriptPriority(const ModRecordPtr& a, const ModRecordPtr& b) {
  const int order = compare_priority(a->manifest.get("priority"), b->manifest.get("priority"));
  if (order != 0) return order < 0;
  return a->script_path < b->script_path;
}

// Lower priority first, then the subfolder's name, so records of equal priority still have a fixed
// order.
bool ModLoader::_compareOverwritePriority(const OverwriteRecord& a, const OverwriteRecord& b) {
  const int order = compare_priority(a.priority, b.priority);
  if (order != 0) return order < 0;
  return a.subfolder < b.subfolder;
}

// Works in phases that must not be mixed: all packages are listed and checked, deferred
// dependencies get their second pass, packages are mounted, and only then do entry scripts start.
// The first script therefore already sees the files of every accepted package.
void ModLoader::find_and_start_mods() {
  for (const fs::path& path : _collect_mod_files())
    packages_.push_back(Package{path.string(), {}, nullptr, {}});
  for (Package& package : packages_) _init_mods(package);
  const std::vector<ModRecordPtr> deferred = mods_w_depend_;
  // Mods deferred because a dependency was not active yet are tried once more, in the order they
  // were deferred. One activated here counts as present for those after it.
  for (const ModRecordPtr& record : deferred) _dependencyCheck(record, true);
  for (const ModRecordPtr& record : all_mods) {
    if (std::find(active_mods.begin(), active_mods.end(), record) == active_mods.end())
      record->has_script = false;
  }
  std::stable_sort(active_mods.begin(), active_mods.end(), _compareScriptPriority);

  // Only now, with every check done, do packages reach res://: in the order they were found, so a later
  // package's file replaces an earlier one's at the same path.
  for (Package& package : packages_) {
    const bool loads = std::any_of(active_mods.begin(), active_mods.end(), [&](const ModRecordPtr& record) {
      return record->package == package.path;
    });
    if (!loads) {
      package.mount.reset();  // closes the archive: nothing of it is needed for the run
      continue;
    }
    if (config_.tree) config_.tree->mount(package.mount);
    // The check reads the tree, so the package has to be mounted first. It is judged together with
    // the packages accepted before it, and taken out again if it breaks a scene.
    if (auto broken = _broken_game_scene(package)) {
      _refuse_package_mods(package, *broken);
      continue;
    }
    _modZipFiles.push_back(package.path);
  }

  for (auto it = active_mods.begin(); it != active_mods.end();) {
    const ModRecordPtr record = *it;
    const std::string friendly = record->friendly_name();
    log("starting " + friendly);
    // Taken before the script runs: a failed start drops the registrations from this count on and
    // leaves those of earlier mods alone.
    const std::size_t registered = chars::early_registration_count();
    engine::Expected<void> started =
        config_.scripts ? config_.scripts->start_entry(*record) : engine::Expected<void>{};
    // Cleared whether or not the start succeeded, so from here on to_array leaves the script path
    // out.
    record->has_script = false;
    if (!started) {
      // Fighters it registered before it failed are not offered.
      chars::drop_early_registrations_from(registered);
      print("failed to start " + friendly + ": " + started.error());
      mods_w_load_errors[record->name()] = started.error();
      it = active_mods.erase(it);
      continue;
    }
    print("Loaded " + friendly);
    log("loaded " + friendly);
    ++it;
  }
  _unmount_packages_without_started_mods();
  _save_manifest_cache();
}

// Returns the reason for refusing the package, or nullopt when nothing is broken or when there is
// no tree or class table to check with. The fighters' scene paths come from a freshly built
// registry rather than from one that mods may have added to.
std::optional<std::string> ModLoader::_broken_game_scene(const Package& package) const {
  if (!config_.tree || !config_.scene_classes) return std::nullopt;
  std::vector<std::string> fighters;
  const sim::CharacterRegistry built_in;
  for (const auto& [name, path] : built_in.name_paths()) fighters.push_back(path);
  return broken_game_scene(*config_.tree, *config_.scene_classes, package.entries, fighters);
}

// Unmounts before letting go of the archive, as the tree needs the same mount pointer to find it.
// All active mods of the package go, even if only one of them brought the broken scene.
void ModLoader::_refuse_package_mods(Package& package, const std::string& reason) {
  if (config_.tree) config_.tree->unmount(package.mount);
  package.mount.reset();
  for (auto it = active_mods.begin(); it != active_mods.end();) {
    if ((*it)->package != package.path) {
      ++it;
      continue;
    }
    print("refusing " + (*it)->friendly_name() + ": " + reason);
    log("refusing " + (*it)->friendly_name() + ": " + reason);
    mods_w_load_errors[(*it)->name()] = reason;
    it = active_mods.erase(it);
  }
}

void ModLoader::_unmount_packages_without_started_mods() {
  auto started = [this](const std::string& package) {
    return std::any_of(active_mods.begin(), active_mods.end(),
                       [&](const ModRecordPtr& record) { return record->package == package; });
  };
  // A failed mod's overwrites are not applied; a started mod's of the same folder name stay.
  std::erase_if(mods_w_overwrites, [&](const OverwriteRecord& overwrite) {
    // Folder name and hash must both match, because two packages can use the same folder name.
    return std::none_of(active_mods.begin(), active_mods.end(), [&](const ModRecordPtr& record) {
      return record->mod_folder == overwrite.subfolder && record->hash == overwrite.hash;
    });
  });
  // The fingerprint counts only started mods, so a package whose mods all failed must not change a
  // game file either, nor offer its fighters (the character scan reads _modZipFiles).
  for (Package& package : packages_) {
    if (!package.mount || started(package.path)) continue;
    // A package refused for a broken scene was never added to _modZipFiles, so only accepted ones
    // are unmounted here.
    if (std::find(_modZipFiles.begin(), _modZipFiles.end(), package.path) == _modZipFiles.end()) continue;
    if (config_.tree) config_.tree->unmount(package.mount);
    std::erase(_modZipFiles, package.path);
    package.mount.reset();
    log("unmounted " + file_name_of(package.path) + ": none of its mods started");
  }
}

// Can be called repeatedly: an archive already open is kept. A failure is recorded in
// refused_packages here, so callers simply return.
bool ModLoader::open_package(Package& package) {
  if (package.mount) return true;
  ++archives_read;
  engine::Expected<std::shared_ptr<ZipMount>> mount = ZipMount::open(package.path, config_.zip_limits);
  if (!mount) {
    log("skipping mod package: " + package.path + " (" + mount.error() + ")");
    refused_packages.push_back({package.path, mount.error()});
    return false;
  }
  package.mount = *mount;
  return true;
}

void ModLoader::_init_mods(Package& package) {
  log("reading " + file_name_of(package.path));
  engine::Expected<std::string> hash = _hash_file(package.path);
  if (!hash) {
    log("skipping mod package: " + package.path + " (" + hash.error() + ")");
    refused_packages.push_back({package.path, hash.error()});
    return;
  }
  package.hash = *hash;
  read_paths_.insert(package.path);

  bool cached = false;
  if (const engine::Variant* entry = manifest_cache_.find(package.path); entry && entry->is_dictionary()) {
    const engine::Dictionary& stored = entry->as_dictionary();
    const engine::Variant entries = stored.get("entries");
    // The hash ties the stored names to the file's content: a package replaced under the same path
    // misses the cache. All names are tested before the first is copied, so a damaged entry cannot
    // leave package.entries half filled.
    if (stored.get("hash") == engine::Variant(package.hash) && entries.is_array() &&
        std::all_of(entries.as_array().begin(), entries.as_array().end(),
                    [](const engine::Variant& name) { return name.is_string(); })) {
      for (const engine::Variant& name : entries.as_array()) package.entries.push_back(name.as_string());
      cached = true;
    }
  }
  if (!cached) {
    // A refused archive is not cached, so its reason is told again on every launch.
    if (!open_package(package)) return;
    engine::Array names;
    for (const ZipEntry& entry : package.mount->archive().files()) {
      package.entries.push_back(entry.file_name);
      names.push_back(entry.file_name);
    }
    manifest_cache_.set(package.path, engine::Dictionary{{"hash", package.hash}, {"entries", names}});
    manifest_cache_changed_ = true;
  }

  std::vector<std::string> scripts;
  for (const std::string& entry : package.entries) {
    if (is_entry_script(entry)) scripts.push_back(entry);
  }
  if (scripts.empty()) {
    // A resource pack without a mod would change game files outside every mod's record: not mounted.
    log("skipping mod package: " + package.path + " (it holds no mod)");
    refused_packages.push_back({package.path, "it holds no mod"});
    return;
  }
  // With cached names the archive has not been opened yet. Doing it only now spares packages
  // without an entry script from being opened at all.
  if (!open_package(package)) return;
  for (const std::string& script : scripts) check_mod_entry(package, script);
}

// Turns one entry script into a ModRecord, or notes why not. The mod's folder is the first part of
// the path, so "a/b/x" belongs to "a" and needs its metadata directly under "a".
void ModLoader::check_mod_entry(Package& package, const std::string& script) {
  const std::size_t slash = script.find('/');
  const std::string folder = slash == std::string::npos ? script : script.substr(0, slash);
  const std::string metadata_entry = folder + "/" + std::string(METADATA_ENTRY);
  if (std::find(package.entries.begin(), package.entries.end(), metadata_entry) == package.entries.end()) {
    print("No metadata in mod: " + folder);
    refused_mods.push_back({package.path, folder, "No metadata in mod: " + folder});
    return;
  }
  engine::ResourceData bytes = package.mount->read(metadata_entry);
  if (!bytes) {
    print("Metadata error: " + bytes.error());
    refused_mods.push_back({package.path, folder, "Metadata error: " + bytes.error()});
    return;
  }
  engine::Expected<engine::Dictionary> parsed = parse_manifest(*bytes);
  if (!parsed) {
    print("Metadata error: " + parsed.error());
    refused_mods.push_back({package.path, folder, "Metadata error: " + parsed.error()});
    return;
  }
  engine::Dictionary manifest = *parsed;
  if (auto problem = _verifyMetadata(manifest)) {
    print("Metadata error: " + *problem);
    refused_mods.push_back({package.path, folder, "Metadata error: " + *problem});
    return;
  }
  manifest.set("id", std::string(MANIFEST_ID));

  auto record = std::make_shared<ModRecord>();
  record->script_path = "res://" + script;
  record->hash = package.hash;
  record->mod_folder = folder;
  record->package = package.path;
  manifest.set("zip_path", package.path);
  record->manifest = manifest;

  const std::string name = record->name();
  std::string identity = lower(folder);
  std::replace(identity.begin(), identity.end(), '\\', '/');
  if (identity.empty()) identity = name;
  // The first one found wins, and letter case does not matter: "Foo" and "foo" are the same mod. A
  // second entry script under the same top folder is turned away here too. The mark is set before
  // the disabled check, so a disabled mod also blocks later copies.
  if (seen_mod_dirs.count(identity)) {
    log("skipping duplicate mod package: " + file_name_of(package.path));
    refused_mods.push_back(
        {package.path, folder, "skipping duplicate mod package: " + file_name_of(package.path)});
    return;
  }
  seen_mod_dirs[identity] = true;
  zips_by_name[name] = package.path;
  // A mod known to be merged is only flagged; it returns before all_mods, so it is neither started
  // nor able to satisfy a dependency.
  for (const MergedMod& merged : knownMergedModNames) {
    if (merged.name == name) {
      mergedModsDetected[name] = true;
      hasMergedModInstalled = true;
      return;
    }
  }
  all_mods.push_back(record);
  if (disabled_mod_names.count(name)) {
    inactive_mods.push_back(record);
    record->has_script = false;
    return;
  }
  const engine::Array required = manifest.get("requires").as_array();
  // A single empty string means no dependencies. An empty array takes the other branch and is
  // activated as well, since nothing is found to be missing.
  if (required.size() == 1 && required[0] == engine::Variant("")) {
    activate(record);
  } else {
    _dependencyCheck(record, false);
  }
}

void ModLoader::activate(const ModRecordPtr& record) {
  auto package = std::find_if(packages_.begin(), packages_.end(),
                              [&](const Package& p) { return p.path == record->package; });
  const std::string entry = record->script_path.substr(std::string_view("res://").size());
  engine::ResourceData source = package != packages_.end() && package->mount
                                    ? package->mount->read(entry)
                                    : engine::ResourceData(engine::fail("no package"));
  engine::Expected<void> loaded =
      source ? engine::Expected<void>{} : engine::Expected<void>(engine::fail(source.error()));
  if (loaded && config_.scripts) loaded = config_.scripts->load_entry(*record, *source);
  if (!loaded) {
    print("cannot load the entry script of " + record->friendly_name() + ": " + loaded.error());
    mods_w_load_errors[record->name()] = loaded.error();
    record->has_script = false;
    return;
  }
  record->script_loaded = true;
  active_mods.push_back(record);
  if (record->manifest.get("overwrites").as_bool()) {
    mods_w_overwrites.push_back({record->mod_folder, record->manifest.get("priority"), record->hash});
  }
}

// Starts from every required name and strikes out those that are blank or active. With "foo"
// active, ["char_loader", " foo", ""] gives missing [" foo", ""]; both are struck and the mod is
// activated, with "requires" rewritten to ["char_loader", " foo"]. The two names excepted below
// never hold a mod back.
bool ModLoader::_dependencyCheck(const ModRecordPtr& record, bool second_pass) {
  engine::Array required = record->manifest.get("requires").as_array();
  std::vector<std::string> missing;
  for (const engine::Variant& name : required) {
    if (name.as_string() != "char_loader" && name.as_string() != "tamselModOptions")
      missing.push_back(name.as_string());
  }
  engine::Array kept;
  for (const engine::Variant& name : required.items()) {
    const std::string trimmed = trim(name.as_string());
    const bool present =
        trimmed.empty() || std::any_of(active_mods.begin(), active_mods.end(),
                                       [&](const ModRecordPtr& active) { return active->name() == trimmed; });
    // Names are compared trimmed but struck out as written, since missing holds the untrimmed
    // text.
    if (present) missing.erase(std::remove(missing.begin(), missing.end(), name.as_string()), missing.end());
    if (!trimmed.empty()) kept.push_back(name);
  }
  record->manifest.set("requires", kept);
  if (missing.empty()) {
    activate(record);
    return true;
  }
  // On the first pass the dependency may simply be in a package not read yet, so the mod is set
  // aside; only the second pass reports it as missing.
  if (!second_pass) {
    mods_w_depend_.push_back(record);
    return false;
  }
  std::string list;
  for (const std::string& name : missing) list += (list.empty() ? "" : ", ") + name;
  print(record->friendly_name() + ": Missing Dependency: [" + list + "]");
  mods_w_missing_depend[record->friendly_name()] = missing;
  return false;
}

}  // namespace mods
