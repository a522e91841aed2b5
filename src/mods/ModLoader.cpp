#include "mods/ModLoader.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "mods/CoreSceneCheck.h"
#include "mods/ModFingerprint.h"
#include "mods/ModManifest.h"
#include "mods/chars/CustomCharacters.h"
#include "mods/chars/import/ImportLeftovers.h"
#include "mods/repository/InstallStore.h"
#include "sim/match/CharacterRegistry.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MAX_CACHE_BYTES = 16u << 20;
// The gate file holds two booleans and whatever else was put there; more than this is not ours.
constexpr std::size_t MAX_GATE_BYTES = 64u << 10;
// The character select's shared image pack, at the top of the user folder.
constexpr std::string_view SHARED_IMAGE_PACK = "imagepack.zip";

// The whole content to `temp`, synced, then renamed over `path`: the old file stays whole until the
// new one is complete, so a failed write never drops the crash mark.
bool write_through_temp(const fs::path& path, const fs::path& temp, const std::string& content) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    engine::log_warning("ModLoader", "failed to write " + path.string());
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    engine::log_warning("ModLoader", "failed to write " + path.string());
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    engine::log_warning("ModLoader", "failed to commit " + path.string());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool is_bool_true(const engine::Variant& value) { return value.is_bool() && value.as_bool(); }

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool ends_with(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\v\f");
  return text.substr(first, last - first + 1);
}

bool is_md5_text(const engine::Variant& value) {
  if (!value.is_string() || value.as_string().size() != 32) return false;
  return std::all_of(value.as_string().begin(), value.as_string().end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A cache file's object, or an empty one: a cache that is missing or broken is rebuilt.
engine::Dictionary read_cache(const fs::path& path) {
  std::optional<std::string> text = engine::read_file(path, MAX_CACHE_BYTES);
  if (!text) return {};
  engine::JsonResult parsed = engine::parse_json(*text, MAX_CACHE_BYTES, 8);
  if (!parsed || !parsed->is_dictionary()) return {};
  return parsed->as_dictionary();
}

bool is_entry_script(const std::string& entry) {
  if (entry.empty() || entry.back() == '/') return false;
  const std::size_t slash = entry.rfind('/');
  const std::string file = lower(slash == std::string::npos ? entry : entry.substr(slash + 1));
  return file.compare(0, ENTRY_SCRIPT_PREFIX.size(), ENTRY_SCRIPT_PREFIX) == 0 &&
         ends_with(file, ENTRY_SCRIPT_ENDING);
}

std::string file_name_of(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

std::optional<std::string> md5_of_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (!context || EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1) {
    EVP_MD_CTX_free(context);
    return std::nullopt;
  }
  std::vector<char> chunk(1u << 20);
  bool ok = true;
  while (ok && in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (in.bad()) ok = false;
    if (ok && in.gcount() > 0)
      ok = EVP_DigestUpdate(context, chunk.data(), static_cast<std::size_t>(in.gcount())) == 1;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
  EVP_MD_CTX_free(context);
  if (!ok) return std::nullopt;
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += HEX[digest[i] >> 4];
    text += HEX[digest[i] & 15];
  }
  return text;
}

namespace {

// Priorities are checked numbers; whole ones compare exactly.
int compare_priority(const engine::Variant& a, const engine::Variant& b) {
  if (a.is_int() && b.is_int()) return a.as_int() < b.as_int() ? -1 : (a.as_int() > b.as_int() ? 1 : 0);
  const double x = a.to_real(), y = b.to_real();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

std::string ModRecord::friendly_name() const {
  const engine::Variant value = manifest.get("friendly_name");
  return value.is_string() && !value.as_string().empty() ? value.as_string() : name();
}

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
    config_.apply_pending_installs = [user = config_.user_dir, mods = config_.mods_dir,
                                      workshop = config_.workshop_subscriptions] {
      repository::apply_pending_installs(user, mods, workshop);
    };
  }
}

ModLoader::~ModLoader() = default;

std::int64_t ModLoader::now_ms() const {
  if (config_.clock_ms) return config_.clock_ms();
  static const auto started = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
      .count();
}

void ModLoader::_boot_log(const std::string& text) {
  last_step_ms = now_ms();
  engine::log_info("ModLoader", text);
  if (config_.boot_log) config_.boot_log(text);
  if (_boot_log_file && *_boot_log_file) {
    *_boot_log_file << last_step_ms << " ms  " << text << '\n';
    _boot_log_file->flush();
  }
}

void ModLoader::_open_boot_log() {
  if (_boot_log_file) return;
  std::error_code ec;
  fs::create_directories((config_.user_dir / BOOT_LOG_FILE).parent_path(), ec);
  auto file =
      std::make_unique<std::ofstream>(config_.user_dir / BOOT_LOG_FILE, std::ios::out | std::ios::trunc);
  // A log that cannot be opened is done without: the console and the screen still get every step.
  if (!*file) return;
  *file << "ModLoader boot log\n";
  file->flush();
  _boot_log_file = std::move(file);
}

void ModLoader::_finish_boot() {
  _boot_log("boot finished");
  _boot_log_file.reset();
}

void ModLoader::_set_boot_status(const std::string& text, double percent) {
  _boot_log(text);
  if (!_boot_progress) return;
  _boot_progress->set_status(text);
  _boot_progress->set_progress(percent);
  _boot_progress->add_log(text);
}

std::optional<engine::Dictionary> ModLoader::_parse_json_dict(const fs::path& path) {
  std::optional<std::string> text = engine::read_file(path, MAX_GATE_BYTES);
  if (!text) return std::nullopt;
  engine::JsonResult parsed = engine::parse_json(*text, MAX_GATE_BYTES, 16);
  if (!parsed || !parsed->is_dictionary()) return std::nullopt;
  return parsed->as_dictionary();
}

bool ModLoader::_write_modded_json(const fs::path& user_dir, const engine::Dictionary& data) {
  return write_through_temp(user_dir / GATE_FILE, user_dir / GATE_TEMP_FILE, engine::to_json_text(data, 2));
}

bool ModLoader::write_mods_switch(const fs::path& user_dir, bool enabled) {
  engine::Dictionary data{{"modsEnabled", true}, {"lastLaunchOk", true}};
  if (std::optional<engine::Dictionary> read = _parse_json_dict(user_dir / GATE_FILE)) data = *read;
  data.set("modsEnabled", enabled);
  return _write_modded_json(user_dir, data);
}

void ModLoader::launch() {
  const fs::path& user = config_.user_dir;
  std::error_code ec;
  if (!fs::exists(user / GATE_FILE, ec))
    _write_modded_json(user, engine::Dictionary{{"modsEnabled", true}, {"lastLaunchOk", true}});

  std::optional<engine::Dictionary> read = _parse_json_dict(user / GATE_FILE);
  const bool corrupted = !read || !read->get("modsEnabled").is_bool();
  engine::Dictionary data;
  if (corrupted) {
    data = engine::Dictionary{{"modsEnabled", false}, {"lastLaunchOk", false}};
    _write_modded_json(user, data);
    print("modded.json could not be read, loading without mods");
  } else {
    data = *read;
    if (!data.get("lastLaunchOk").is_bool()) {
      data.set("lastLaunchOk", true);
      _write_modded_json(user, data);
    }
  }

  // Before the crash gate: a damaged file on such a launch raises only the version flag.
  if (config_.should_disable_mods_for_version_transition &&
      config_.should_disable_mods_for_version_transition()) {
    mods_disabled_by_version_transition = true;
    if (config_.mark_mod_sensitive_version_opened) config_.mark_mod_sensitive_version_opened();
    data.set("modsEnabled", false);
    _write_modded_json(user, data);
    _mods_load_reason = std::string(REASON_VERSION);
    return;
  }
  if (corrupted || !data.get("lastLaunchOk").as_bool()) {
    mods_disabled_by_crash = true;
    data.set("modsEnabled", false);
    _write_modded_json(user, data);
    print("previous launch did not finish, loading without mods");
    _mods_load_reason = std::string(REASON_CRASH);
    return;
  }
  if (!data.get("modsEnabled").as_bool()) {
    _mods_load_reason = std::string(REASON_SWITCH);
    return;
  }

  // The crash mark goes down before anything of a mod is touched; without it a mod that crashes the
  // game would be loaded again on every launch, so mods stay off when it cannot be written.
  data.set("lastLaunchOk", false);
  if (!_write_modded_json(user, data)) {
    print("the crash mark could not be written, loading without mods");
    _mods_load_reason = std::string(REASON_GATE_UNWRITABLE);
    return;
  }
  _mods_allowed = true;
  _mods_load_reason = std::string(REASON_LOADING);
  _load_manifest_cache();
  _open_boot_log();
  _prepare_mods();
}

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
  fs::remove(user / SHARED_IMAGE_PACK, ec);
}

void ModLoader::start(BootProgress* progress, std::function<void(Done)> next_frame, Done done) {
  _boot_progress = progress;
  _abort_requested = false;
  last_step_ms = now_ms();
  _open_boot_log();
  auto finish = [this, next_frame, done](const std::string& status, double percent) {
    _set_boot_status(status, percent);
    _finish_boot();
    _boot_progress = nullptr;
    if (next_frame)
      next_frame(done);
    else if (done)
      done();
  };
  if (!_mods_allowed) {
    finish("mods not loaded: " + _mods_load_reason, 0);
    return;
  }
  // The mods that did not start, named on the screen with their reason before the game goes on.
  if (_boot_progress) {
    const std::vector<std::string> lines = not_started_lines();
    for (const std::string& line : lines) _boot_progress->add_log(line);
    std::string names;
    for (const auto& [friendly, missing] : mods_w_missing_depend) names += (names.empty() ? "" : ", ") + friendly;
    for (const auto& [name, error] : mods_w_load_errors) names += (names.empty() ? "" : ", ") + name;
    if (!names.empty()) _boot_progress->set_detail("not started: " + names + " (the main menu says why)");
  }
  _set_boot_status("applying character overwrites", 88);
  auto after_overwrites = [this, finish] {
    if (_abort_requested) {
      // The mods already started stay running; no hash check and no fingerprint this launch.
      finish("mod loading skipped - starting game", 100);
      return;
    }
    print("----------------mods------loaded--------------------");
    hash_check_installed = true;
    if (config_.store_started && config_.store_started())
      MOD_FINGERPRINT = ModFingerprint(active_mods).fingerprint();
    finish("mods loaded", 100);
  };
  if (config_.overwrite_pass)
    config_.overwrite_pass(after_overwrites);
  else
    after_overwrites();
}

std::vector<std::string> ModLoader::not_started_lines() const {
  std::vector<std::string> lines;
  for (const auto& [friendly, missing] : mods_w_missing_depend) {
    std::string list;
    for (const std::string& name : missing) list += (list.empty() ? "" : ", ") + name;
    lines.push_back(friendly + ": Missing Dependency: [" + list + "]");
  }
  for (const auto& [name, error] : mods_w_load_errors) lines.push_back(name + ": " + error);
  return lines;
}

void ModLoader::request_abort() {
  _abort_requested = true;
  _boot_log("abort requested");
}

void ModLoader::mark_launch_clean() {
  std::optional<engine::Dictionary> data = _parse_json_dict(config_.user_dir / GATE_FILE);
  if (!data || is_bool_true(data->get("lastLaunchOk"))) return;
  data->set("lastLaunchOk", true);
  _write_modded_json(config_.user_dir, *data);
}

void ModLoader::print(const std::string& text) { engine::log_info("ModLoader", text); }

void ModLoader::_load_manifest_cache() {
  engine::Dictionary hashes = read_cache(config_.user_dir / HASH_CACHE_FILE);
  engine::Dictionary kept;
  // A hand-edited entry that is no MD5 is dropped rather than trusted.
  for (const auto& [key, value] : hashes) {
    if (key.is_string() && is_md5_text(value)) kept.set(key, value);
  }
  {
    std::lock_guard lock(hash_mutex_);
    hash_cache_ = kept;
  }
  manifest_cache_ = read_cache(config_.user_dir / MANIFEST_CACHE_FILE);
}

void ModLoader::_load_disabled_mods() {
  disabled_mod_names.clear();
  std::optional<std::string> text =
      engine::read_file(config_.user_dir / "lists" / "mods" / "_current_state.qvrlist", MAX_CACHE_BYTES);
  if (!text) return;
  engine::JsonResult parsed = engine::parse_json(*text, MAX_CACHE_BYTES, 16);
  if (!parsed || !parsed->is_dictionary()) return;
  const engine::Variant data = parsed->as_dictionary().get("data");
  if (!data.is_dictionary()) return;
  const engine::Variant inactive = data.as_dictionary().get("inactive");
  if (!inactive.is_array()) return;
  for (const engine::Variant& name : inactive.as_array()) {
    if (name.is_string()) disabled_mod_names[name.as_string()] = true;
  }
}

std::vector<fs::path> ModLoader::_collect_mod_files() {
  std::vector<fs::path> found;
  std::set<std::string> seen;
  auto scan = [&](const fs::path& folder, std::string_view ending) {
    log("scanning mods in folder: " + folder.string());
    std::vector<fs::path> candidates;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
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
      if (seen.insert(path.lexically_normal().string()).second) found.push_back(path);
    }
  };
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

std::string ModLoader::_hash_stat_key(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  auto nanoseconds = [](const timespec& t) {
    return std::to_string(static_cast<std::int64_t>(t.tv_sec)) + "." + std::to_string(t.tv_nsec);
  };
  // A copy that keeps the old time (cp -p, rsync -t, unzip) still moves the change time, which no
  // program can set back; the file's identity catches a package replaced by another one.
  return path.string() + "|" + nanoseconds(st.st_mtim) + "|" + nanoseconds(st.st_ctim) + "|" +
         std::to_string(static_cast<std::int64_t>(st.st_size)) + "|" +
         std::to_string(static_cast<std::uint64_t>(st.st_dev)) + ":" +
         std::to_string(static_cast<std::uint64_t>(st.st_ino));
}

engine::Expected<std::string> ModLoader::_hash_file(const fs::path& path) {
  const std::string key = path.string();
  // No key (the file cannot be looked at): read it, and remember nothing across runs.
  const std::string stat_key = _hash_stat_key(path);
  {
    std::lock_guard lock(hash_mutex_);
    if (auto it = hash_memo_.find(key); it != hash_memo_.end()) return it->second;
    if (const engine::Variant* cached = stat_key.empty() ? nullptr : hash_cache_.find(stat_key);
        cached && is_md5_text(*cached)) {
      hash_memo_[key] = cached->as_string();
      return cached->as_string();
    }
  }
  // Read outside the lock: another thread's lookup need not wait for a large file.
  std::optional<std::string> hash = md5_of_file(path);
  if (!hash) return engine::fail("cannot read " + key);
  std::lock_guard lock(hash_mutex_);
  ++hashes_computed;
  hash_memo_[key] = *hash;
  if (!stat_key.empty()) {
    hash_cache_.set(stat_key, *hash);
    hash_cache_changed_ = true;
  }
  return *hash;
}

std::optional<engine::Dictionary> ModLoader::_readMetadata(const std::string& path) const {
  if (!config_.tree) return std::nullopt;
  engine::ResourceData bytes = config_.tree->read(path);
  if (!bytes) return std::nullopt;
  engine::Expected<engine::Dictionary> manifest = parse_manifest(*bytes);
  if (!manifest) return std::nullopt;
  return *manifest;
}

bool ModLoader::_compareScriptPriority(const ModRecordPtr& a, const ModRecordPtr& b) {
  const int order = compare_priority(a->manifest.get("priority"), b->manifest.get("priority"));
  if (order != 0) return order < 0;
  return a->script_path < b->script_path;
}

bool ModLoader::_compareOverwritePriority(const OverwriteRecord& a, const OverwriteRecord& b) {
  const int order = compare_priority(a.priority, b.priority);
  if (order != 0) return order < 0;
  return a.subfolder < b.subfolder;
}

void ModLoader::find_and_start_mods() {
  for (const fs::path& path : _collect_mod_files())
    packages_.push_back(Package{path.string(), {}, nullptr, {}});
  for (Package& package : packages_) _init_mods(package);
  const std::vector<ModRecordPtr> deferred = mods_w_depend_;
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
    const std::size_t registered = chars::early_registration_count();
    engine::Expected<void> started =
        config_.scripts ? config_.scripts->start_entry(*record) : engine::Expected<void>{};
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

std::optional<std::string> ModLoader::_broken_game_scene(const Package& package) const {
  if (!config_.tree || !config_.scene_classes) return std::nullopt;
  std::vector<std::string> fighters;
  const sim::CharacterRegistry built_in;
  for (const auto& [name, path] : built_in.name_paths()) fighters.push_back(path);
  return broken_game_scene(*config_.tree, *config_.scene_classes, package.entries, fighters);
}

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
    return std::none_of(active_mods.begin(), active_mods.end(), [&](const ModRecordPtr& record) {
      return record->mod_folder == overwrite.subfolder && record->hash == overwrite.hash;
    });
  });
  // The fingerprint counts only started mods, so a package whose mods all failed must not change a
  // game file either, nor offer its fighters (the character scan reads _modZipFiles).
  for (Package& package : packages_) {
    if (!package.mount || started(package.path)) continue;
    if (std::find(_modZipFiles.begin(), _modZipFiles.end(), package.path) == _modZipFiles.end()) continue;
    if (config_.tree) config_.tree->unmount(package.mount);
    std::erase(_modZipFiles, package.path);
    package.mount.reset();
    log("unmounted " + file_name_of(package.path) + ": none of its mods started");
  }
}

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
  if (!open_package(package)) return;
  for (const std::string& script : scripts) check_mod_entry(package, script);
}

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
  if (seen_mod_dirs.count(identity)) {
    log("skipping duplicate mod package: " + file_name_of(package.path));
    refused_mods.push_back(
        {package.path, folder, "skipping duplicate mod package: " + file_name_of(package.path)});
    return;
  }
  seen_mod_dirs[identity] = true;
  zips_by_name[name] = package.path;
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
    if (present) missing.erase(std::remove(missing.begin(), missing.end(), name.as_string()), missing.end());
    if (!trimmed.empty()) kept.push_back(name);
  }
  record->manifest.set("requires", kept);
  if (missing.empty()) {
    activate(record);
    return true;
  }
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

void ModLoader::_save_manifest_cache() {
  {
    std::lock_guard lock(hash_mutex_);
    if (hash_cache_changed_) {
      engine::FileResult written =
          engine::write_file_atomic(config_.user_dir / HASH_CACHE_FILE, engine::to_json_text(hash_cache_));
      if (!written) engine::log_warning("ModLoader", "cannot save the hash cache: " + written.error());
      hash_cache_changed_ = false;
    }
  }
  engine::Dictionary kept;
  for (const auto& [path, entry] : manifest_cache_) {
    if (path.is_string() && read_paths_.count(path.as_string())) {
      kept.set(path, entry);
    } else {
      manifest_cache_changed_ = true;
    }
  }
  manifest_cache_ = kept;
  if (manifest_cache_changed_) {
    engine::FileResult written = engine::write_file_atomic(config_.user_dir / MANIFEST_CACHE_FILE,
                                                           engine::to_json_text(manifest_cache_));
    if (!written) engine::log_warning("ModLoader", "cannot save the manifest cache: " + written.error());
    manifest_cache_changed_ = false;
  }
}

}  // namespace mods
