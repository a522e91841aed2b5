#include "mods/repository/InstallStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "files/FileManager.h"
#include "mods/ModsFolder.h"

namespace mods::repository {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Far above any real list; a larger file is not read at all.
constexpr std::size_t MAX_DB_BYTES = 32u << 20;

void warn(const std::string& text) { engine::log_warning("WorkshopStore", text); }

// A stored path as a log line shows it: a hand-edited file may hold megabytes in one.
std::string shown(const std::string& path) { return path.size() <= 300 ? path : path.substr(0, 300) + "..."; }

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string text_of(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::int64_t whole_of(const json& object, const char* key) {
  if (!object.is_object()) return 0;
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string() && InstallStore::valid_id(it->get<std::string>())) return std::stoll(it->get<std::string>());
  return 0;
}

bool ends_with_zip(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".zip";
}

bool is_md5(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Keeps the first `count` UTF-8 characters.
std::string cut_characters(const std::string& text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == count) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

std::size_t character_count(const std::string& text) {
  std::size_t chars = 0;
  for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return chars;
}

// Whether `path` lies strictly below `base`, with links and ".." resolved: what a stored path must be
// before it is copied from or deleted.
bool below(const fs::path& base, const fs::path& path) {
  if (base.empty() || path.empty()) return false;
  std::error_code ec;
  const fs::path b = fs::weakly_canonical(fs::absolute(base, ec), ec);
  if (ec) return false;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  auto bi = b.begin();
  auto pi = p.begin();
  for (; bi != b.end(); ++bi, ++pi) {
    if (bi->empty() && std::next(bi) == b.end()) break;  // a trailing separator
    if (pi == p.end() || *bi != *pi) return false;
  }
  for (; pi != p.end(); ++pi) {
    if (!pi->empty()) return true;
  }
  return false;
}

bool is_whole(const json& value) { return value.is_number_integer() || value.is_number_unsigned(); }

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

void delete_dir(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void remove_file(const fs::path& path) {
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(path, ec))) fs::remove(path, ec);
}

// Copies through "." + name + ".new" beside the target and a rename: a failed copy leaves an existing
// target as it was.
bool copy_through_temp(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return false;
  fs::create_directories(target.parent_path(), ec);
  const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".new");
  fs::remove(temp, ec);
  if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(temp, ec);
    return false;
  }
  const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced || ::rename(temp.c_str(), target.c_str()) != 0) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

InstallStore::InstallStore(fs::path user_dir, fs::path mods_dir, files::FileManager* files)
    : user_dir_(std::move(user_dir)), mods_dir_(std::move(mods_dir)), files_(files) {}

fs::path InstallStore::default_mods_dir(const fs::path& user_dir, bool is_mobile_device) {
  const fs::path dir = is_mobile_device ? user_dir / "mods" : mods::mods_folder();
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  return dir;
}

const fs::path& InstallStore::mods_dir() const {
  std::error_code ec;
  if (!mods_dir_.empty()) fs::create_directories(mods_dir_, ec);
  return mods_dir_;
}

bool InstallStore::valid_id(std::string_view id) {
  return !id.empty() && id.size() <= 18 && id.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string InstallStore::safe_file_name(std::string_view name) { return files::FileManager::_safe_name(name, ""); }

std::string InstallStore::file_md5(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool ok = context && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1;
  std::array<char, 1 << 16> chunk{};
  while (ok && in) {
    in.read(chunk.data(), chunk.size());
    if (in.gcount() > 0) ok = EVP_DigestUpdate(context, chunk.data(), static_cast<std::size_t>(in.gcount())) == 1;
  }
  ok = ok && !in.bad();
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
  EVP_MD_CTX_free(context);
  if (!ok) return {};
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(HEX[digest[i] >> 4]);
    text.push_back(HEX[digest[i] & 15]);
  }
  return text;
}

namespace {

// Our files nest a few levels; copying or writing a value nested a million levels deep recurses that
// deep and ends the program, so such a file counts as damaged before it is parsed.
constexpr int MAX_DB_DEPTH = 64;

bool shallow(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_DB_DEPTH) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// The file's object, or nothing when it is unreadable, too large, too deep, no JSON or no object.
std::optional<json> read_object(const fs::path& path) {
  const auto text = engine::read_file(path, MAX_DB_BYTES);
  if (!text || !shallow(*text)) return std::nullopt;
  json parsed = json::parse(*text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace

json InstallStore::load(const char* name) const { return read_object(user(name)).value_or(json::object()); }

void InstallStore::keep_aside_if_damaged(const char* name) const {
  const fs::path path = user(name);
  std::error_code ec;
  // A file that does not read as an object is kept aside: what it held may still be recovered.
  if (fs::exists(path, ec) && !read_object(path)) {
    fs::rename(path, path.string() + ".damaged", ec);
    warn(path.string() + " was damaged; kept as " + path.filename().string() + ".damaged");
  }
}

void InstallStore::keep_damaged_files() const {
  for (const char* name : {DB_PATH, MODIO_PENDING_DB, INSTALLED_DB}) keep_aside_if_damaged(name);
}

void InstallStore::save_without(const char* name, const json& kept, const std::vector<std::string>& dropped) {
  if (!dropped.empty()) {
    // The entries dropped for their shape may still be recovered from the original.
    const fs::path path = user(name);
    std::error_code ec;
    fs::copy_file(path, path.string() + ".damaged", fs::copy_options::overwrite_existing, ec);
    std::string keys;
    constexpr std::size_t SHOWN_KEYS = 10;
    for (std::size_t i = 0; i < dropped.size() && i < SHOWN_KEYS; ++i)
      keys += (i ? ", \"" : "\"") + shown(dropped[i].substr(0, 40)) + "\"";
    if (dropped.size() > SHOWN_KEYS) keys += " and " + std::to_string(dropped.size() - SHOWN_KEYS) + " more";
    warn(path.string() + ": dropped " + std::to_string(dropped.size()) + " malformed entr" +
         (dropped.size() == 1 ? "y " : "ies ") + keys +
         (ec ? "; the original could not be kept" : "; the original is kept as " + path.filename().string() + ".damaged"));
  }
  save(name, kept);
}

void InstallStore::save(const char* name, const json& value) {
  const fs::path path = user(name);
  keep_aside_if_damaged(name);
  if (auto written = engine::write_file_atomic(path, value.dump(2)); !written) warn("could not write " + path.string());
}

// --- repository downloads

json InstallStore::modio_pending() const { return load(MODIO_PENDING_DB); }

std::optional<fs::path> InstallStore::modio_download_path(std::string_view mod_id, const json& file_record) {
  if (!valid_id(mod_id)) {
    warn("refused repository mod id \"" + shown(std::string(mod_id)) + "\"");
    return std::nullopt;
  }
  std::string name = safe_file_name(text_of(file_record, "filename"));
  if (name.empty()) name = "mod.zip";
  if (!ends_with_zip(name)) name += ".zip";
  const fs::path folder = user(MODIO_INBOX_DIR) / std::string(mod_id);
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder / ("modio_" + std::string(mod_id) + "_" + name);
}

bool InstallStore::modio_record_pending(std::string_view mod_id, const json& meta, const fs::path& path,
                                        const json& file_record) {
  if (!valid_id(mod_id)) {
    warn("refused repository mod id \"" + shown(std::string(mod_id)) + "\"");
    return false;
  }
  if (path.parent_path().lexically_normal() != (user(MODIO_INBOX_DIR) / std::string(mod_id)).lexically_normal()) {
    warn("refused a download outside its inbox folder: " + path.string());
    return false;
  }
  const json hash = file_record.is_object() ? file_record.value("filehash", json::object()) : json::object();
  // The MD5 is checked when the record carries one (a key the service does not promise), the size always.
  const bool carries_md5 = hash.is_object() && hash.contains("md5") && !text_of(hash, "md5").empty();
  const std::string expected = lower(text_of(hash, "md5"));
  const std::string actual = file_md5(path);
  if (carries_md5 && (!is_md5(expected) || actual != expected)) {
    warn("the download of mod " + std::string(mod_id) + " does not match its MD5; discarded");
    remove_file(path);
    return false;
  }
  std::error_code size_error;
  const std::int64_t size = static_cast<std::int64_t>(fs::file_size(path, size_error));
  const std::int64_t promised = whole_of(file_record, "filesize");
  if (actual.empty() || size_error || (promised > 0 && size != promised) || (!carries_md5 && promised <= 0)) {
    warn("the download of mod " + std::string(mod_id) + " does not match its size; discarded");
    remove_file(path);
    return false;
  }
  json pending = modio_pending();
  pending[std::string(mod_id)] = {{"file_id", whole_of(file_record, "id")},
                                  {"name", text_of(meta, "name")},
                                  {"profile_url", text_of(meta, "profile_url")},
                                  {"filename", path.filename().string()},
                                  {"user_id", whole_of(meta, "user_id")},
                                  {"md5", actual}};
  save(MODIO_PENDING_DB, pending);
  return true;
}

void InstallStore::modio_discard(std::string_view mod_id) {
  if (!valid_id(mod_id)) return;
  json pending = modio_pending();
  pending.erase(std::string(mod_id));
  save(MODIO_PENDING_DB, pending);
  delete_dir(user(MODIO_INBOX_DIR) / std::string(mod_id));
}

void InstallStore::modio_install_pending() {
  json pending = modio_pending();
  if (pending.empty()) return;
  json kept = json::object();
  bool changed = false;
  for (auto& [key, value] : pending.items()) {
    const std::string name = value.is_object() ? safe_file_name(text_of(value, "filename")) : std::string();
    if (!valid_id(key) || name.empty()) {
      kept[key] = value;
      continue;
    }
    const fs::path inbox = user(MODIO_INBOX_DIR) / key;
    const fs::path source = inbox / name;
    // A file changed or cut short after its check is never installed; it cannot get better, so it goes.
    if (file_md5(source) != lower(text_of(value, "md5"))) {
      warn("pending mod " + key + " does not match its MD5; discarded");
      delete_dir(inbox);
      changed = true;
      continue;
    }
    const fs::path target = mods_dir_ / name;
    if (!below(inbox, source) || !copy_through_temp(source, target)) {
      kept[key] = value;
      continue;
    }
    // The old file goes only when it is one of ours: a record is a file anyone can edit.
    const std::string old_path = text_of(get_installed(key), "path");
    if (!old_path.empty() && fs::path(old_path) != target && below(mods_dir_, old_path)) remove_file(old_path);
    record_installed(key, {{"file_id", whole_of(value, "file_id")},
                           {"path", target.string()},
                           {"filename", name},
                           {"name", text_of(value, "name")},
                           {"profile_url", text_of(value, "profile_url")},
                           {"user_id", whole_of(value, "user_id")}});
    delete_dir(inbox);
    changed = true;
  }
  if (changed) save(MODIO_PENDING_DB, kept);
}

// --- installed repository mods

json InstallStore::installed() const { return load(INSTALLED_DB); }

json InstallStore::get_installed(std::string_view mod_id) const {
  const json db = installed();
  const auto it = db.find(std::string(mod_id));
  return it != db.end() && it->is_object() ? *it : json::object();
}

void InstallStore::record_installed(std::string_view mod_id, const json& record) {
  json db = installed();
  db[std::string(mod_id)] = record;
  save(INSTALLED_DB, db);
  if (files_) files_->unmark_for_deletion(text_of(record, "path"));
}

void InstallStore::queue_uninstall(std::string_view mod_id) {
  json db = installed();
  const std::string path = text_of(db.value(std::string(mod_id), json::object()), "path");
  if (!path.empty() && !below(mods_dir_, path)) {
    warn("refused to queue " + shown(path) + " for deletion: not in the mods folder");
  } else if (!path.empty()) {
    if (files_) {
      files_->mark_for_deletion({path});
    } else {
      warn("no file manager to queue " + path + " for deletion");
    }
  }
  db.erase(std::string(mod_id));
  save(INSTALLED_DB, db);
}

void InstallStore::reconcile_installed() {
  json db = installed();
  json kept = json::object();
  std::vector<std::string> malformed;
  for (auto& [key, value] : db.items()) {
    if (!valid_id(key) || !value.is_object() || !value.value("path", json()).is_string()) {
      malformed.push_back(key);
      continue;
    }
    const std::string path = text_of(value, "path");
    std::error_code ec;
    if (!path.empty() && fs::is_regular_file(path, ec)) kept[key] = value;
  }
  if (kept.size() != db.size()) save_without(INSTALLED_DB, kept, malformed);
}

// --- Workshop entries

namespace {

// The meta's texts and time as a Workshop entry takes them: wrong types count as absent.
std::optional<std::string> meta_text(const json& meta, const char* key) {
  if (!meta.is_object()) return std::nullopt;
  const auto it = meta.find(key);
  if (it == meta.end() || !it->is_string()) return std::nullopt;
  std::string text = it->get<std::string>();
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
    const fs::file_status status = it->symlink_status(kind_ec);
    if (name.empty() || name[0] == '.' || fs::is_symlink(status)) {
      if (fs::is_directory(status)) it.disable_recursion_pending();
      continue;
    }
    if (fs::is_regular_file(status)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// prefix + the file's safe stem + its extension, the stem shortened so the whole stays a safe name of
// at most 120 characters with its extension (install_pending makes every stored name safe again and
// must find the same file). Empty when the name cannot be kept.
std::string fit_name(const std::string& prefix, const fs::path& file) {
  const std::size_t limit = 120;
  std::string stem = InstallStore::safe_file_name(file.stem().string());
  const std::string extension = file.extension().string();
  const std::size_t fixed = character_count(prefix) + character_count(extension);
  if (stem.empty() || fixed >= limit) return {};
  if (character_count(stem) + fixed > limit) stem = cut_characters(stem, limit - fixed);
  const std::string result = prefix + stem + extension;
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

bool InstallStore::stage_item(std::string_view item_id, const json& meta, const fs::path& source_folder) {
  if (source_folder.empty()) return false;
  if (!valid_id(item_id)) {
    warn("refused Workshop item id \"" + shown(std::string(item_id)) + "\"");
    return false;
  }
  const std::string key(item_id);
  const fs::path inbox_root = user(INBOX_DIR);
  const fs::path staging = inbox_root / ("." + key + ".new");
  const std::vector<fs::path> sources = collect_files(source_folder);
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
  if (failed || staged_mods.empty()) {
    delete_dir(staging);
    return false;
  }
  const fs::path inbox = inbox_root / key;
  delete_dir(inbox);
  fs::rename(staging, inbox, ec);
  if (ec) {
    delete_dir(staging);
    return false;
  }
  json db = load_db();
  json entry = db.contains(key) && db[key].is_object() ? db[key] : json::object();
  entry["item_id"] = std::stoll(key);
  take_meta_texts(entry, meta);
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
      const std::string name = raw.is_string() ? safe_file_name(raw.get<std::string>()) : std::string();
      // A link planted in the inbox is no staged file.
      if (name.empty() || !below(inbox, inbox / name) || !copy_through_temp(inbox / name, mods_dir_ / name)) {
        failed = true;
        continue;
      }
      new_mods.push_back((mods_dir_ / name).string());
    }
    if (failed || (new_mods.empty() && !staged_styles)) continue;
    for (const std::string& path : text_list(entry, "mods")) {
      bool kept = false;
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
  const std::string prefix = "workshop_" + key + "_";
  std::error_code ec;
  for (fs::directory_iterator it(user(CACHE_DIR), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && name.compare(0, prefix.size(), prefix) == 0 && ends_with_zip(name))
      remove_file(it->path());
  }
  db.erase(key);
  save_db(db);
}

void InstallStore::ensure_subscriptions(WorkshopSubscriptions& workshop) {
  if (!workshop.store_started() || workshop.running_app_id() != workshop.workshop_app_id()) return;
  const json db = load_db();
  for (const auto& [key, entry] : db.items()) {
    if (!valid_id(key) || !entry.is_object() || !has_local_copies(entry)) continue;
    const auto id = static_cast<std::uint64_t>(std::stoll(key));
    if ((workshop.item_state(id) & STATE_SUBSCRIBED) != 0) continue;
    engine::log_info("Workshop", "re-subscribing " + key);
    workshop.subscribe_item(id);
  }
}

void InstallStore::reconcile() {
  json db = load_db();
  json kept_db = json::object();
  std::vector<std::string> malformed;
  for (auto& [key, entry] : db.items()) {
    if (!entry.is_object() || !valid_id(key)) {
      malformed.push_back(key);
      continue;
    }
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
  if (kept_db.size() != db.size()) save_without(DB_PATH, kept_db, malformed);

  json pending = modio_pending();
  json kept = json::object();
  malformed.clear();
  for (auto& [key, value] : pending.items()) {
    const std::string name = value.is_object() ? safe_file_name(text_of(value, "filename")) : std::string();
    std::error_code ec;
    // A refused id is never used as a folder name, not even to clean up.
    if (!valid_id(key)) {
      malformed.push_back(key);
      continue;
    }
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

// --- local collections

namespace {

std::optional<std::int64_t> whole_value(const json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !is_whole(*it)) return std::nullopt;
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return it->get<std::int64_t>();
}

// An item's "id" as text: a text as it stands, a whole number in decimal.
std::string id_text(const json& object) {
  if (!object.is_object()) return {};
  const auto it = object.find("id");
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return {};
}

// The part of a Workshop item record that a collection keeps, every value of its type.
json item_snapshot(const json& record) {
  const auto text = [&](const char* key, std::size_t max_chars, const char* fallback = "") {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? cut_characters(it->get<std::string>(), max_chars)
                                                 : std::string(fallback);
  };
  const auto url = [&](const char* key) {
    const std::string value = text_of(record, key);
    return value.size() <= InstallStore::MAX_URL_BYTES ? value : std::string();
  };
  const auto whole = [&](const char* key) { return whole_value(record, key).value_or(0); };
  const auto object_or = [&](const char* key, json fallback) {
    const auto it = record.find(key);
    return it != record.end() && it->is_object() ? *it : fallback;
  };
  const auto tags = record.find("tags");
  return {{"id", id_text(record)},
          {"name", text("name", InstallStore::MAX_TITLE_CHARS, "Workshop item")},
          {"summary", text("summary", InstallStore::MAX_DESCRIPTION_CHARS)},
          {"description_plaintext", text("description_plaintext", InstallStore::MAX_DESCRIPTION_CHARS)},
          {"profile_url", url("profile_url")},
          {"tags", tags != record.end() && tags->is_array() ? *tags : json::array()},
          {"date_updated", whole("date_updated")},
          {"workshop_time_updated", whole("workshop_time_updated")},
          {"workshop_votes_up", whole("workshop_votes_up")},
          {"workshop_votes_down", whole("workshop_votes_down")},
          {"modfile", object_or("modfile", json::object())},
          {"logo", object_or("logo", json::object())},
          {"homepage_url", ""},
          {"workshop", true},
          {"workshop_author", text("workshop_author", InstallStore::MAX_TITLE_CHARS, "Steam user")},
          {"submitted_by", object_or("submitted_by", json{{"display_name", "Steam user"}})},
          {"stats", object_or("stats", json::object())}};
}

}  // namespace

json InstallStore::load_collections_db() const {
  json db = load(COLLECTIONS_DB);
  if (!db.contains("collections") || !db["collections"].is_array()) db["collections"] = json::array();
  // Ids are never reused: a next id that is missing, damaged or behind a stored one starts after the
  // largest id there.
  std::int64_t next = whole_value(db, "next_id").value_or(1);
  for (const json& collection : db["collections"]) {
    const auto id = whole_value(collection, "id");
    if (id && *id < INT64_MAX && *id >= next) next = *id + 1;
  }
  db["next_id"] = std::max<std::int64_t>(next, 1);
  return db;
}

void InstallStore::save_collections_db(const json& db) { save(COLLECTIONS_DB, db); }

json InstallStore::list_collections() const {
  json list = json::array();
  const json db = load_collections_db();
  for (const json& collection : db["collections"]) {
    if (collection.is_object()) list.push_back(collection);
  }
  return list;
}

json InstallStore::get_collection(std::int64_t collection_id) const {
  const json db = load_collections_db();
  for (const json& collection : db["collections"]) {
    if (whole_value(collection, "id") == collection_id) return collection;
  }
  return json::object();
}

json InstallStore::create_collection(const std::string& name) {
  json db = load_collections_db();
  const std::int64_t id = db["next_id"].get<std::int64_t>();
  const json collection = {{"id", id},
                           {"name", cut_characters(name, MAX_TITLE_CHARS)},
                           {"summary", COLLECTION_SUMMARY},
                           {"workshop", true},
                           {"mods", json::array()}};
  db["collections"].push_back(collection);
  db["next_id"] = id + 1;
  save_collections_db(db);
  return collection;
}

void InstallStore::delete_collection(std::int64_t collection_id) {
  json db = load_collections_db();
  json kept = json::array();
  for (const json& collection : db["collections"]) {
    if (collection.is_object() && whole_value(collection, "id") != collection_id) kept.push_back(collection);
  }
  db["collections"] = kept;
  save_collections_db(db);
}

bool InstallStore::add_item(std::int64_t collection_id, const json& record) {
  if (!record.is_object() || record.empty()) return false;
  const json snapshot = item_snapshot(record);
  if (!valid_id(snapshot["id"].get<std::string>())) {
    warn("refused a collection item without a Workshop item id");
    return false;
  }
  if (snapshot.dump().size() > MAX_SNAPSHOT_BYTES) {
    warn("refused Workshop item " + snapshot["id"].get<std::string>() + " for a collection: its record is too large");
    return false;
  }
  json db = load_collections_db();
  for (json& collection : db["collections"]) {
    if (whole_value(collection, "id") != collection_id) continue;
    if (!collection.contains("mods") || !collection["mods"].is_array()) collection["mods"] = json::array();
    for (const json& item : collection["mods"]) {
      if (id_text(item) == snapshot["id"].get<std::string>()) return false;
    }
    collection["mods"].push_back(snapshot);
    save_collections_db(db);
    return true;
  }
  return false;
}

bool InstallStore::remove_item(std::int64_t collection_id, std::string_view item_id) {
  json db = load_collections_db();
  for (json& collection : db["collections"]) {
    if (whole_value(collection, "id") != collection_id) continue;
    if (!collection.contains("mods") || !collection["mods"].is_array()) return false;
    json kept = json::array();
    for (const json& item : collection["mods"]) {
      if (id_text(item) != item_id) kept.push_back(item);
    }
    if (kept.size() == collection["mods"].size()) return false;
    collection["mods"] = kept;
    save_collections_db(db);
    return true;
  }
  return false;
}

bool InstallStore::has_item(std::int64_t collection_id, std::string_view item_id) const {
  const json collection = get_collection(collection_id);
  const auto mods = collection.find("mods");
  if (mods == collection.end() || !mods->is_array()) return false;
  for (const json& item : *mods) {
    if (id_text(item) == item_id) return true;
  }
  return false;
}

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
