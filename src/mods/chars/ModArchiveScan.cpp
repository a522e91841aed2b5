/*
 * Scans a list of mod zips on a worker thread and collects, by archive hash, the mod folders, the
 * server-side mods and the matching cache packs. start() either hands over results stored under
 * the same signature or launches the worker, which runs load_mods() and through it
 * _load_mod_zip(). The handed-over results, the done flag and the progress texts are shared under
 * mutex_. poll() has to be called repeatedly: it takes the results, fires mods_loaded, then joins
 * the worker and deletes stale packs, and it still does the join after a forced end.
 */
#include "mods/chars/ModArchiveScan.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "engine/Log.h"
#include "mods/ModLoader.h"
#include "mods/ModManifest.h"
#include "mods/chars/CustomCharacters.h"
#include "mods/chars/import/CharImport.h"

namespace mods::chars {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view ROOT_PREFIX = "res://";
constexpr std::string_view PACK_EXTENSION = ".pck";

std::string join_texts(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Every ".pck" below the folder, subfolders included, with full paths, sorted.
std::vector<std::string> list_cache_files(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && ends_with(it->path().filename().string(), PACK_EXTENSION))
      files.push_back(it->path().generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// The import's own rule: one name for the pack the import writes and the pack the scan looks for.
std::string default_char_cache_name(const engine::Dictionary& metadata, const std::string& md5) {
  return _char_cache_name(metadata, md5);
}

bool default_is_char_cache_of(const std::string& file_name, const engine::Dictionary& metadata) {
  return _is_char_cache_of(file_name, metadata);
}

std::vector<std::string> _zip_mod_folders(const std::vector<std::string>& entries) {
  std::string first;
  std::vector<std::string> folders;
  for (const std::string& path : entries) {
    if (path.find(IMPORT_SUFFIX) != std::string::npos) continue;
    const std::size_t slash = path.find('/');
    const std::string top = path.substr(0, slash);
    const std::string folder = std::string(ROOT_PREFIX) + top;
    if (first.empty()) first = folder;
    if (slash != std::string::npos && path.substr(slash + 1) == METADATA_ENTRY &&
        std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  if (folders.empty() && !first.empty()) folders.push_back(first);
  return folders;
}

// Works on sorted copies, so the order of mounting does not change the signature: archives b, a
// and cache c give "a|b::c".
std::string _mod_cache_signature(const std::vector<std::string>& archives, const std::vector<std::string>& caches) {
  std::vector<std::string> a = archives, c = caches;
  std::sort(a.begin(), a.end());
  std::sort(c.begin(), c.end());
  return join_texts(a, "|") + "::" + join_texts(c, "|");
}

// The worker's lambda uses this object's members, so it has to be joined before they are
// destroyed; destroying a joinable std::thread would also end the program. Stale packs stay on
// disk on this path.
ModArchiveScan::~ModArchiveScan() {
  // Quitting mid-scan: the worker stops after its current archive; nothing it made is read.
  stop_ = true;
  if (loadThread2.joinable()) loadThread2.join();
}

void ModArchiveScan::start(ScanConfig config) {
  config_ = std::move(config);
  std::error_code ec;
  fs::create_directories(config_.cache_dir, ec);
  std::vector<std::string> caches = list_cache_files(config_.cache_dir);
  _mod_signature = _mod_cache_signature(config_.zip_files, caches);
  // A match uses the same hand-over as the worker, so mods_loaded still fires from poll() and not
  // from inside start().
  if (config_.cache && config_.cache->valid && config_.cache->signature == _mod_signature) {
    std::lock_guard lock(mutex_);
    handed_over_ = config_.cache->results;
    handed_over_->_files_to_delete.clear();
    _mod_thread_done = true;
    from_cache_ = true;
    return;
  }
  // The worker reads config_ without the lock, so config_ must not change before the join. It gets
  // the same pack listing that the signature was built from.
  loadThread2 = std::thread([this, caches = std::move(caches)] {
    ScanResults results = load_mods(
        config_, caches,
        [this](const std::string& file, const std::string& progress) {
          std::lock_guard lock(mutex_);
          loading_character_ = file;
          loading_progress_ = progress;
        },
        &stop_);
    // Results and done flag change under one lock, so a poll() that sees the flag also finds the
    // results.
    std::lock_guard lock(mutex_);
    handed_over_ = std::move(results);
    _mod_thread_done = true;
  });
}

bool ModArchiveScan::poll() {
  if (!_mods_finished) {
    bool done;
    {
      // The lock ends before on_mods_load_finished() runs, because that method locks the same
      // non-recursive mutex.
      std::lock_guard lock(mutex_);
      done = _mod_thread_done;
    }
    if (done) on_mods_load_finished();
  }
  if (_mods_finished && loadThread2.joinable()) _join_mod_thread();
  return _mods_finished;
}

void ModArchiveScan::on_mods_load_finished() {
  if (_mods_finished) return;
  _mods_finished = true;
  {
    std::lock_guard lock(mutex_);
    loading_character_.clear();
    loading_progress_.clear();
    if (handed_over_) {
      // The delete list is taken out first: results_ is copied into the scan cache below, while
      // the deletions belong to this run. A moved-from vector has no guaranteed content, hence the
      // explicit clear.
      files_to_delete_ = std::move(handed_over_->_files_to_delete);
      results_ = std::move(*handed_over_);
      results_._files_to_delete.clear();
      handed_over_.reset();
    }
  }
  if (config_.cache && !from_cache_) {
    config_.cache->signature = _mod_signature;
    config_.cache->results = results_;
    config_.cache->valid = true;
  }
  if (mods_loaded) mods_loaded();
}

// The worker is not told to stop: it goes on through the remaining archives, and its hand-over is
// later reduced to the delete list. Setting the finished flag here keeps poll() from taking the
// results or firing mods_loaded a second time.
void ModArchiveScan::force_finish_mods(const std::string& reason) {
  if (_mods_finished) return;
  _mods_finished = true;
  engine::log_error("CharacterSelect", "Forcing mod load to finish: " + reason);
  {
    std::lock_guard lock(mutex_);
    loading_character_.clear();
    loading_progress_.clear();
  }
  if (mods_loaded) mods_loaded();
}

void ModArchiveScan::_join_mod_thread() {
  if (!loadThread2.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    // Returns without waiting while the worker is still scanning, so the frame does not stall.
    // Setting the flag is the worker's last step, which makes the join below short.
    if (!_mod_thread_done) return;
    // After a forced end the worker's results were never taken: only its delete list counts.
    if (handed_over_) {
      files_to_delete_ = std::move(handed_over_->_files_to_delete);
      handed_over_.reset();
    }
  }
  loadThread2.join();
  for (const std::string& file : files_to_delete_) {
    std::error_code ec;
    if (fs::exists(file, ec)) fs::remove(file, ec);
    if (ec) engine::log_warning("CharacterSelect", "cannot delete the stale cache " + file + ": " + ec.message());
  }
  files_to_delete_.clear();
}

std::string ModArchiveScan::loading_character() const {
  std::lock_guard lock(mutex_);
  return loading_character_;
}

std::string ModArchiveScan::loading_progress() const {
  std::lock_guard lock(mutex_);
  return loading_progress_;
}

ScanResults ModArchiveScan::load_mods(const ScanConfig& config, const std::vector<std::string>& caches,
                                      const std::function<void(const std::string&, const std::string&)>& progress,
                                      const std::atomic<bool>* stop) {
  ScanResults results;
  const std::size_t total = config.zip_files.size();
  for (std::size_t n = 0; n < total; ++n) {
    // A stopped scan returns before the filter at the end has run, so its delete list may still
    // name current packs. The destructor sets this flag and reads no results.
    if (stop && *stop) return results;
    const std::string& path = config.zip_files[n];
    if (progress)
      progress(path.substr(path.find_last_of('/') + 1), std::to_string(n + 1) + " / " + std::to_string(total));
    _load_mod_zip(config, path, caches, results);
  }
  if (progress && total)
    progress(config.zip_files.back().substr(config.zip_files.back().find_last_of('/') + 1),
             std::to_string(total) + " / " + std::to_string(total));
  // A pack that is the current one of any scanned package stays, whatever other archive of the same
  // mod name and author thinks of it.
  std::set<std::string> current;
  for (const auto& [hash, packs] : results.hash_charPackages)
    for (const auto& [name, file] : packs) current.insert(file);
  std::vector<std::string> stale;
  for (const std::string& file : results._files_to_delete)
    if (!current.count(file) && std::find(stale.begin(), stale.end(), file) == stale.end()) stale.push_back(file);
  results._files_to_delete = std::move(stale);
  return results;
}

// Whatever rejects the whole archive comes before the first write to results, so a rejected zip
// leaves no trace there. After that, a bad folder is skipped by itself.
void ModArchiveScan::_load_mod_zip(const ScanConfig& config, const std::string& path,
                                   const std::vector<std::string>& caches, ScanResults& results) {
  const auto print = [&config](const std::string& text) {
    if (config.print)
      config.print(text);
    else
      engine::log_info("CharacterSelect", text);
  };
  gdunzip zip(config.zip_limits);
  if (!zip.load(path)) {
    print("Mod is not a readable zip: " + path);
    return;
  }
  std::optional<std::string> hash;
  // A hash_file that fails leaves hash empty and the archive is given up; md5_of_file() is the
  // choice when no function is set, not a second try.
  if (config.hash_file) {
    if (engine::Expected<std::string> h = config.hash_file(path)) hash = *h;
  } else {
    hash = md5_of_file(path);
  }
  if (!hash) {
    print("Mod is not a readable zip: " + path);
    return;
  }
  const std::string& h = *hash;
  std::vector<std::string> entries;
  entries.reserve(zip.files().size());
  for (const ZipEntry& entry : zip.files()) entries.push_back(entry.file_name);
  const std::vector<std::string> folders = _zip_mod_folders(entries);
  if (folders.empty() || folders.front().empty()) {
    print("No mod folder in zip: " + path);
    return;
  }
  if (!results.hash_folders.count(h)) results.hash_order.push_back(h);
  results.hash_to_folder[h] = folders.front();
  results.hash_folders[h] = folders;
  results.network_hash_to_folder[h] = join_texts(folders, ", ");

  const auto cache_name = config.char_cache_name ? config.char_cache_name : default_char_cache_name;
  const auto cache_of = config.is_char_cache_of ? config.is_char_cache_of : default_is_char_cache_of;
  const std::string cache_prefix = fs::path(config.cache_dir).generic_string() + "/";
  for (const std::string& folder : folders) {
    const std::string entry = folder.substr(ROOT_PREFIX.size()) + "/" + std::string(METADATA_ENTRY);
    engine::Expected<std::string> text = zip.uncompress(entry);
    if (!text) continue;
    engine::Expected<engine::Dictionary> metadata = parse_manifest(*text);
    if (!metadata) continue;
    if (!metadata->get("name").is_string() || !metadata->get("author").is_string()) {
      print("Metadata missing name or author in " + path);
      continue;
    }
    const engine::Variant& client_side = metadata->get("client_side");
    // Server-side is the default: a missing key, or the text "true" in place of a boolean, counts
    // as server-side.
    if (!(client_side.is_bool() && client_side.as_bool())) {
      if (std::find(results.serverMods.begin(), results.serverMods.end(), h) == results.serverMods.end())
        results.serverMods.push_back(h);
      results.server_folders[folder] = true;
    }
    const std::string name = metadata->get("name").as_string();
    const std::string current = cache_name(*metadata, h);
    for (const std::string& file : caches) {
      if (file.rfind(cache_prefix, 0) != 0) continue;
      const std::string relative = file.substr(cache_prefix.size());
      if (relative == current) {
        // charPackages goes by mod name alone, so a later archive of that name replaces an earlier
        // one; the map by hash keeps both.
        results.charPackages[name] = file;
        results.hash_charPackages[h][name] = file;
      } else if (relative.find('/') == std::string::npos && cache_of(relative, *metadata)) {
        // Just a candidate: another archive may own this pack as its current one, which
        // load_mods() sorts out at the end. Packs in subfolders are not considered.
        results._files_to_delete.push_back(file);
      }
    }
  }
}

}  // namespace mods::chars
