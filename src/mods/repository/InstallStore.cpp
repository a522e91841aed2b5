/*
 * Takes Workshop items from a source folder into the mods folder in two steps, with a restart
 * between them. stage_item copies the archives into an inbox for the item and marks its entry
 * pending; at start-up install_pending copies them on into the mods folder, removes the copies
 * they replace and marks the entry installed. The methods share their state through the database
 * file: they load it whole, change the JSON in memory and write it back. Mod copies of an
 * uninstalled item are queued through the file manager, and apply_pending_installs fixes the order
 * of the start-up steps.
 */
#include "mods/repository/InstallStore.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "engine/Log.h"
#include "files/FileManager.h"
#include "mods/ModsFolder.h"
#include "mods/repository/InstallStoreHelpers.h"

namespace mods::repository {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace install_helpers;

namespace {

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Counts UTF-8 characters, not bytes: continuation bytes have the bit pattern 10xxxxxx and are
// skipped, so a two-byte "é" adds 1.
std::size_t character_count(const std::string& text) {
  std::size_t chars = 0;
  for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return chars;
}

// The text lists of an entry's key ("mods", "styles", or inside "files"); other values count as none.
std::vector<std::string> text_list(const json& object, const char* key) {
  std::vector<std::string> texts;
  if (!object.is_object()) return texts;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return texts;
  for (const json& item : *it) {
    if (item.is_string()) texts.push_back(item.get<std::string>());
  }
  return texts;
}

}  // namespace

// The file manager is borrowed, not owned, and must outlive the store. It may be null; uninstall
// then logs a warning in place of queuing deletions.
InstallStore::InstallStore(fs::path user_dir, fs::path mods_dir, files::FileManager* files)
    : user_dir_(std::move(user_dir)), mods_dir_(std::move(mods_dir)), files_(files) {}

fs::path InstallStore::default_mods_dir(const fs::path& user_dir, bool is_mobile_device) {
  const fs::path dir = mods::mods_folder(user_dir, is_mobile_device);
  std::error_code ec;
  // The error code keeps a failed creation from throwing. The path is returned either way, so a
  // caller can receive a folder that does not exist, or an empty path.
  if (!dir.empty()) fs::create_directories(dir, ec);
  return dir;
}

const fs::path& InstallStore::mods_dir() const {
  std::error_code ec;
  if (!mods_dir_.empty()) fs::create_directories(mods_dir_, ec);
  return mods_dir_;
}

bool InstallStore::valid_id(std::string_view id) {
  // Eighteen nines is still below the 64-bit signed maximum of about 9.22e18, so std::stoll on an
  // accepted id cannot overflow or throw. Digits alone also rule out separators and dots where the
  // id becomes a folder name.
  return !id.empty() && id.size() <= 18 && id.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string InstallStore::safe_file_name(std::string_view name) { return files::FileManager::_safe_name(name, ""); }

std::string InstallStore::file_md5(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // A null context makes ok false, which skips every later digest step; freeing a null context
  // does nothing.
  bool ok = context && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1;
  std::array<char, 1 << 16> chunk{};
  while (ok && in) {
    in.read(chunk.data(), chunk.size());
    // The last read usually comes up short and sets the fail bit, so the byte count decides what
    // is hashed. A file of 100000 bytes gives 65536 and then 34464; an empty file adds nothing and
    // gets the digest of no data.
    if (in.gcount() > 0) ok = EVP_DigestUpdate(context, chunk.data(), static_cast<std::size_t>(in.gcount())) == 1;
  }
  // Reaching the end sets the eof and fail bits, which is normal here. The bad bit means a real
  // read error, and a digest of half a file must not be returned.
  ok = ok && !in.bad();
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
  EVP_MD_CTX_free(context);
  if (!ok) return {};
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // High half of the byte first: 0x3f becomes "3f", and the 16 bytes of an MD5 become 32
    // characters.
    text.push_back(HEX[digest[i] >> 4]);
    text.push_back(HEX[digest[i] & 15]);
  }
  return text;
}

// --- Workshop entries

namespace {

// The meta's texts and time as a Workshop entry takes them: wrong types count as absent.
std::optional<std::string> meta_text(const json& meta, const char* key) {
  if (!meta.is_object()) return std::nullopt;
  const auto it = meta.find(key);
  if (it == meta.end() || !it->is_string()) return std::nullopt;
  std::string text = it->get<std::string>();
  // An address over the limit is dropped whole, because a shortened one would point somewhere
  // else. Titles and authors can be cut and still be read.
  if (std::string_view(key) == "preview_url") {
    if (text.size() > InstallStore::MAX_URL_BYTES) return std::nullopt;
    return text;
  }
  return cut_characters(text, InstallStore::MAX_TITLE_CHARS);
}

std::optional<std::int64_t> meta_time(const json& meta) {
  if (!meta.is_object()) return std::nullopt;
  const auto it = meta.find("time_updated");
  if (it == meta.end() || !is_whole(*it)) return std::nullopt;
  // A larger unsigned value would turn negative in the signed conversion below.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return it->get<std::int64_t>();
}

// "title", "author" and "preview_url": the meta's text, else the entry's old text, else empty.
void take_meta_texts(json& entry, const json& meta) {
  for (const char* key : {"title", "author", "preview_url"}) {
    if (auto text = meta_text(meta, key)) {
      entry[key] = *text;
    } else if (!entry.contains(key) || !entry[key].is_string()) {
      entry[key] = "";
    }
  }
}

bool has_extension(const fs::path& path, std::initializer_list<const char*> endings) {
  // Lower case first, so "Track.ZIP" matches ".zip"; the endings passed in must be lower case with
  // their dot.
  const std::string extension = lower(path.extension().string());
  for (const char* ending : endings) {
    if (extension == ending) return true;
  }
  return false;
}

// Every regular file below `folder`, in a stable order; hidden entries and links are passed over (a
// link in an item folder could point anywhere on the disk).
std::vector<fs::path> collect_files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind_ec;
    // symlink_status describes the link itself, not its target, which is what lets the next test
    // see links at all.
    const fs::file_status status = it->symlink_status(kind_ec);
    if (name.empty() || name[0] == '.' || fs::is_symlink(status)) {
      // Skipping a hidden folder's own entry would not stop the iterator from descending into it;
      // this does.
      if (fs::is_directory(status)) it.disable_recursion_pending();
      continue;
    }
    if (fs::is_regular_file(status)) files.push_back(it->path());
  }
  // Directory order is unspecified. Sorting makes the numbers stage_item gives to files of the
  // same name come out alike on every run.
  std::sort(files.begin(), files.end());
  return files;
}

// prefix + the file's safe stem + its extension, the stem shortened so the whole stays a safe name of
// at most 120 characters with its extension (install_pending makes every stored name safe again and
// must find the same file). Empty when the name cannot be kept.
std::string fit_name(const std::string& prefix, const fs::path& file) {
  // With the prefix "123_" and the extension ".zip", fixed is 8 and the stem may keep up to 112
  // characters.
  const std::size_t limit = 120;
  std::string stem = InstallStore::safe_file_name(file.stem().string());
  const std::string extension = file.extension().string();
  const std::size_t fixed = character_count(prefix) + character_count(extension);
  if (stem.empty() || fixed >= limit) return {};
  if (character_count(stem) + fixed > limit) stem = cut_characters(stem, limit - fixed);
  const std::string result = prefix + stem + extension;
  // Sanitising the finished name must change nothing, otherwise install_pending would look in the
  // inbox for a different name than the one staged.
  return InstallStore::safe_file_name(result) == result ? result : std::string();
}

}  // namespace

json InstallStore::load_db() const { return load(DB_PATH); }

void InstallStore::save_db(const json& db) { save(DB_PATH, db); }

json InstallStore::get_entry(std::string_view item_id) const {
  if (!valid_id(item_id)) return json::object();
  const json db = load_db();
  const auto it = db.find(std::string(item_id));
  return it != db.end() && it->is_object() ? *it : json::object();
}

bool InstallStore::has_local_copies(const json& entry) {
  if (!entry.is_object()) return false;
  for (const char* kind : {"mods", "styles"}) {
    const auto it = entry.find(kind);
    if (it != entry.end() && it->is_array() && !it->empty()) return true;
  }
  return false;
}

// Updates an existing entry in place of replacing it, so its "mods", "styles" and "files" survive
// when they have the right shape.
json InstallStore::record_subscription(std::string_view item_id, const json& meta) {
  if (!valid_id(item_id)) {
    warn("refused Workshop item id \"" + shown(std::string(item_id)) + "\"");
    return json::object();
  }
  const std::string key(item_id);
  json db = load_db();
  json entry = db.contains(key) && db[key].is_object() ? db[key] : json::object();
  entry["item_id"] = std::stoll(key);
  take_meta_texts(entry, meta);
  // A missing, mistyped, zero or negative time leaves the stored one alone.
  if (const auto time = meta_time(meta); time && *time > 0) entry["time_updated"] = *time;
  entry["state"] = "installed";
  entry["source"] = "steam";
  entry["installed_at"] = now_seconds();
  for (const char* kind : {"mods", "styles"}) {
    if (!entry.contains(kind) || !entry[kind].is_array()) entry[kind] = json::array();
  }
  if (!entry.contains("files") || !entry["files"].is_object())
    entry["files"] = {{"mods", json::array()}, {"styles", json::array()}};
  db[key] = entry;
  save_db(db);
  return entry;
}

// Builds the new inbox in a separate staging folder, swaps it in by a rename and writes the
// database last, so a copy that fails partway touches neither the existing inbox nor the entry.
bool InstallStore::stage_item(std::string_view item_id, const json& meta, const fs::path& source_folder) {
  if (source_folder.empty()) return false;
  if (!valid_id(item_id)) {
    warn("refused Workshop item id \"" + shown(std::string(item_id)) + "\"");
    return false;
  }
  const std::string key(item_id);
  const fs::path inbox_root = user(INBOX_DIR);
  // The staging folder for item 123 is ".123.new". Ids are digits only, so it cannot clash with
  // the inbox of another item, and sharing the parent folder makes the later rename a plain move.
  const fs::path staging = inbox_root / ("." + key + ".new");
  const std::vector<fs::path> sources = collect_files(source_folder);
  // An interrupted run may have left a staging folder behind; its files would otherwise be swapped
  // in with the new ones.
  delete_dir(staging);
  std::error_code ec;
  fs::create_directories(staging, ec);
  bool failed = static_cast<bool>(ec);
  json staged_mods = json::array();
  for (const fs::path& source : sources) {
    if (failed) break;
    // Styles are listed from the item folder itself; only mods are put in place.
    if (!has_extension(source, {".zip", ".qvrpack"})) continue;
    const fs::path file = source.filename();
    std::string name = fit_name(key + "_", file);
    // Files from different subfolders can share a name: the first a.zip of item 123 is staged as
    // "123_a.zip", the second as "1_123_a.zip", the third as "2_123_a.zip". An empty name ends the
    // loop and counts as a failure below.
    for (int n = 1; !name.empty() && fs::exists(staging / name, ec); ++n) {
      name = fit_name(std::to_string(n) + "_" + key + "_", file);
    }
    if (name.empty() || !copy_through_temp(source, staging / name)) {
      warn("could not stage " + source.string() + " of Workshop item " + key);
      failed = true;
      continue;
    }
    staged_mods.push_back(name);
  }
  // One failed copy rejects the whole item, so a partial set is never installed. An item without a
  // mod archive ends here too.
  if (failed || staged_mods.empty()) {
    delete_dir(staging);
    return false;
  }
  const fs::path inbox = inbox_root / key;
  // A rename cannot replace a folder that still has files in it, so the old inbox has to go first.
  delete_dir(inbox);
  fs::rename(staging, inbox, ec);
  if (ec) {
    delete_dir(staging);
    return false;
  }
  json db = load_db();
  // Starting from the old entry keeps its "mods" list, which install_pending needs to find the
  // installed copies that this version replaces.
  json entry = db.contains(key) && db[key].is_object() ? db[key] : json::object();
  entry["item_id"] = std::stoll(key);
  take_meta_texts(entry, meta);
  // Any whole time counts here, zero included. Without one the stored whole number stays, and 0 is
  // the last resort.
  if (const auto time = meta_time(meta)) {
    entry["time_updated"] = *time;
  } else if (!entry.contains("time_updated") || !is_whole(entry["time_updated"])) {
    entry["time_updated"] = 0;
  }
  entry["files"] = {{"mods", staged_mods}, {"styles", json::array()}};
  entry["state"] = "pending";
  entry["queued_at"] = now_seconds();
  db[key] = entry;
  save_db(db);
  return true;
}

// Works through the pending entries one by one; an entry that fails does not hold up the others,
// and all changes are saved in one write at the end.
void InstallStore::install_pending() {
  json db = load_db();
  if (db.empty()) return;
  std::error_code ec;
  fs::create_directories(mods_dir_, ec);
  bool any = false;
  for (auto& [key, entry] : db.items()) {
    if (!entry.is_object() || !valid_id(key)) continue;
    // Earlier versions copied item styles into custom/: those copies are the player's files now, never
    // replaced or removed for the item.
    if (!text_list(entry, "styles").empty()) {
      engine::log_info("WorkshopStore", "Workshop item " + key + ": its styles are read from its own folder; " +
                                            "the copies in custom/ stay as the player's own");
      entry["styles"] = json::array();
      any = true;
    }
    if (text_of(entry, "state") != "pending") continue;
    const json files = entry.value("files", json::object());
    const fs::path inbox = user(INBOX_DIR) / key;
    bool failed = false;
    json new_mods = json::array();
    // Styles an earlier version staged are left in the inbox, which goes below.
    const bool staged_styles = !text_list(files, "styles").empty();
    const json names = files.is_object() ? files.value("mods", json::array()) : json::array();
    for (const json& raw : names.is_array() ? names : json::array()) {
      // The names come from a file on disk, so they are made safe again. A value that is not text
      // becomes an empty name and fails the entry.
      const std::string name = raw.is_string() ? safe_file_name(raw.get<std::string>()) : std::string();
      // A link planted in the inbox is no staged file.
      if (name.empty() || !below(inbox, inbox / name) || !copy_through_temp(inbox / name, mods_dir_ / name)) {
        failed = true;
        continue;
      }
      new_mods.push_back((mods_dir_ / name).string());
    }
    // A failed entry stays pending with its inbox untouched, so the next start tries again. An
    // entry with nothing but staged styles goes on and ends up installed with an empty "mods"
    // list.
    if (failed || (new_mods.empty() && !staged_styles)) continue;
    for (const std::string& path : text_list(entry, "mods")) {
      bool kept = false;
      // A new copy with the same path has already overwritten the old file, so deleting that path
      // would remove the new mod. With old copies 5_a.zip and 5_b.zip and a new 5_a.zip, only
      // 5_b.zip is removed.
      for (const json& fresh : new_mods) kept = kept || fresh == path;
      if (kept) continue;
      // Only a copy of ours goes: the stored list is a file anyone can edit.
      if (below(mods_dir_, path)) {
        remove_file(path);
      } else {
        warn("left " + shown(path) + " alone: not in the mods folder");
      }
    }
    entry["mods"] = new_mods;
    entry["styles"] = json::array();
    entry["state"] = "installed";
    entry["installed_at"] = now_seconds();
    delete_dir(inbox);
    any = true;
  }
  if (any) save_db(db);
}

// Mod copies are handed to the file manager for later deletion, while the inbox, the cached zips
// and the entry go at once.
void InstallStore::uninstall(std::string_view item_id) {
  if (!valid_id(item_id)) {
    warn("refused Workshop item id \"" + shown(std::string(item_id)) + "\"");
    return;
  }
  const std::string key(item_id);
  json db = load_db();
  const json entry = db.value(key, json::object());
  std::vector<std::string> paths;
  // The file manager manages more folders than this one (replays among them). Styles in custom/ are the
  // player's, whatever an earlier version recorded.
  for (const std::string& path : text_list(entry, "mods")) {
    if (below(mods_dir_, path)) {
      paths.push_back(path);
    } else {
      warn("refused to queue " + shown(path) + " for deletion: not in the mods folder");
    }
  }
  if (!paths.empty()) {
    if (files_) {
      files_->mark_for_deletion(paths);
    } else {
      warn("no file manager to queue the copies of item " + key + " for deletion");
    }
  }
  delete_dir(user(INBOX_DIR) / key);
  // The closing underscore keeps ids apart: "workshop_12_" does not match "workshop_123_a.zip".
  const std::string prefix = "workshop_" + key + "_";
  std::error_code ec;
  // A missing cache folder sets the error code, and the loop does not run.
  for (fs::directory_iterator it(user(CACHE_DIR), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && name.compare(0, prefix.size(), prefix) == 0 && ends_with_zip(name))
      remove_file(it->path());
  }
  db.erase(key);
  save_db(db);
}

void InstallStore::ensure_subscriptions(WorkshopSubscriptions& workshop) {
  // Item states are asked for only when the running application is the one whose Workshop the game
  // serves.
  if (!workshop.store_started() || workshop.running_app_id() != workshop.workshop_app_id()) return;
  const json db = load_db();
  for (const auto& [key, entry] : db.items()) {
    // Entries from record_subscription alone have empty lists and are passed over, so an item
    // without local copies is not subscribed again.
    if (!valid_id(key) || !entry.is_object() || !has_local_copies(entry)) continue;
    const auto id = static_cast<std::uint64_t>(std::stoll(key));
    if ((workshop.item_state(id) & STATE_SUBSCRIBED) != 0) continue;
    engine::log_info("Workshop", "re-subscribing " + key);
    workshop.subscribe_item(id);
  }
}

// Copies the entries worth keeping into a new object, for the Workshop file and then for the
// repository file, and writes a file back only when something was left out. It ends with the
// installed repository mods.
void InstallStore::reconcile() {
  json db = load_db();
  json kept_db = json::object();
  std::vector<std::string> malformed;
  for (auto& [key, entry] : db.items()) {
    if (!entry.is_object() || !valid_id(key)) {
      malformed.push_back(key);
      continue;
    }
    // Only pending entries depend on their inbox; an entry in another state is kept without
    // looking at the disk.
    if (text_of(entry, "state") == "pending") {
      const fs::path inbox = user(INBOX_DIR) / key;
      const json files = entry.value("files", json::object());
      bool any_file = false;
      for (const char* kind : {"mods", "styles"}) {
        for (const std::string& raw : text_list(files, kind)) {
          const fs::path name = raw;
          const fs::path where = name.is_absolute() ? name : inbox / name;
          std::error_code ec;
          // Only a file in the item's own inbox keeps the entry.
          any_file = any_file || (below(inbox, where) && fs::is_regular_file(where, ec));
        }
      }
      if (!any_file) {
        delete_dir(inbox);
        continue;
      }
    }
    kept_db[key] = entry;
  }
  // The kept object only ever receives keys from db, so equal sizes mean nothing was dropped and
  // no write is needed.
  if (kept_db.size() != db.size()) save_without(DB_PATH, kept_db, malformed);

  json pending = modio_pending();
  json kept = json::object();
  // The list is reused: Workshop keys left in it would be reported as malformed entries of the
  // repository file.
  malformed.clear();
  for (auto& [key, value] : pending.items()) {
    const std::string name = value.is_object() ? safe_file_name(text_of(value, "filename")) : std::string();
    std::error_code ec;
    // A refused id is never used as a folder name, not even to clean up.
    if (!valid_id(key)) {
      malformed.push_back(key);
      continue;
    }
    // An entry without a text filename is listed as malformed here and then dropped below through
    // its empty name.
    if (!value.is_object() || !value.value("filename", json()).is_string()) malformed.push_back(key);
    const fs::path inbox = user(MODIO_INBOX_DIR) / key;
    if (name.empty() || !below(inbox, inbox / name) || !fs::is_regular_file(inbox / name, ec)) {
      delete_dir(inbox);
      continue;
    }
    kept[key] = value;
  }
  if (kept.size() != pending.size()) save_without(MODIO_PENDING_DB, kept, malformed);
  reconcile_installed();
}

// The order matters. Queued deletions run first, because a reinstalled item can reuse a file name
// and a later deletion would take the new copy. Damaged files are moved aside before anything
// loads or saves them. reconcile follows both installs, so it judges only what they left pending,
// and the subscriptions are checked last against the resulting entries.
void apply_pending_installs(const fs::path& user_dir, const fs::path& mods_dir, WorkshopSubscriptions* workshop) {
  // Constructing the file manager carries out the deletions the previous run queued.
  files::FileManager files(user_dir, mods_dir);
  InstallStore store(user_dir, mods_dir, &files);
  store.keep_damaged_files();
  store.install_pending();
  store.modio_install_pending();
  store.reconcile();
  if (workshop) store.ensure_subscriptions(*workshop);
}

}  // namespace mods::repository
