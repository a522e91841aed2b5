#include "mods/repository/InstallStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "files/FileManager.h"

namespace mods::repository {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Far above any real list; a larger file is not read at all.
constexpr std::size_t MAX_DB_BYTES = 32u << 20;

void warn(const std::string& text) { engine::log_warning("WorkshopStore", text); }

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

json InstallStore::load(const char* name) const {
  const auto text = engine::read_file(user(name), MAX_DB_BYTES);
  if (!text) return json::object();
  json parsed = json::parse(*text, nullptr, false);
  return parsed.is_object() ? parsed : json::object();
}

void InstallStore::save(const char* name, const json& value) {
  const fs::path path = user(name);
  std::error_code ec;
  // A file that does not read as an object is kept aside: what it held may still be recovered.
  if (fs::exists(path, ec)) {
    const auto text = engine::read_file(path, MAX_DB_BYTES);
    const json parsed = text ? json::parse(*text, nullptr, false) : json();
    if (!parsed.is_object()) {
      fs::rename(path, path.string() + ".damaged", ec);
      warn(path.string() + " was damaged; kept as " + path.filename().string() + ".damaged");
    }
  }
  if (auto written = engine::write_file_atomic(path, value.dump(2)); !written) warn("could not write " + path.string());
}

// --- repository downloads

json InstallStore::modio_pending() const { return load(MODIO_PENDING_DB); }

std::optional<fs::path> InstallStore::modio_download_path(std::string_view mod_id, const json& file_record) {
  if (!valid_id(mod_id)) {
    warn("refused repository mod id \"" + std::string(mod_id) + "\"");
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
    warn("refused repository mod id \"" + std::string(mod_id) + "\"");
    return false;
  }
  if (path.parent_path().lexically_normal() != (user(MODIO_INBOX_DIR) / std::string(mod_id)).lexically_normal()) {
    warn("refused a download outside its inbox folder: " + path.string());
    return false;
  }
  const json hash = file_record.is_object() ? file_record.value("filehash", json::object()) : json::object();
  const std::string expected = lower(text_of(hash, "md5"));
  if (!is_md5(expected) || file_md5(path) != expected) {
    warn("the download of mod " + std::string(mod_id) + " does not match its MD5; discarded");
    remove_file(path);
    return false;
  }
  json pending = modio_pending();
  pending[std::string(mod_id)] = {{"file_id", whole_of(file_record, "id")},
                                  {"name", text_of(meta, "name")},
                                  {"profile_url", text_of(meta, "profile_url")},
                                  {"filename", path.filename().string()},
                                  {"user_id", whole_of(meta, "user_id")},
                                  {"md5", expected}};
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
    if (!copy_through_temp(source, target)) {
      kept[key] = value;
      continue;
    }
    const std::string old_path = text_of(get_installed(key), "path");
    if (!old_path.empty() && fs::path(old_path) != target) remove_file(old_path);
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
  if (!path.empty()) {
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
  for (auto& [key, value] : db.items()) {
    const std::string path = text_of(value, "path");
    std::error_code ec;
    if (!path.empty() && fs::is_regular_file(path, ec)) kept[key] = value;
  }
  if (kept.size() != db.size()) save(INSTALLED_DB, kept);
}

// --- Workshop entries

json InstallStore::load_db() const { return load(DB_PATH); }

void InstallStore::save_db(const json& db) { save(DB_PATH, db); }

void InstallStore::install_pending() {
  json db = load_db();
  if (db.empty()) return;
  std::error_code ec;
  fs::create_directories(mods_dir_, ec);
  const fs::path styles_dir = user_dir_ / "custom";
  fs::create_directories(styles_dir, ec);
  bool any = false;
  for (auto& [key, entry] : db.items()) {
    if (!entry.is_object() || !valid_id(key) || text_of(entry, "state") != "pending") continue;
    const json files = entry.value("files", json::object());
    const fs::path inbox = user(INBOX_DIR) / key;
    bool failed = false;
    json new_paths = {{"mods", json::array()}, {"styles", json::array()}};
    for (const auto& [kind, folder] : {std::pair{"mods", mods_dir_}, std::pair{"styles", styles_dir}}) {
      const json names = files.is_object() ? files.value(kind, json::array()) : json::array();
      if (!names.is_array()) continue;
      for (const json& raw : names) {
        const std::string name = raw.is_string() ? safe_file_name(raw.get<std::string>()) : std::string();
        if (name.empty() || !copy_through_temp(inbox / name, folder / name)) {
          failed = true;
          continue;
        }
        new_paths[kind].push_back((folder / name).string());
      }
    }
    if (failed || (new_paths["mods"].empty() && new_paths["styles"].empty())) continue;
    for (const char* kind : {"mods", "styles"}) {
      const json old = entry.value(kind, json::array());
      if (!old.is_array()) continue;
      for (const json& path : old) {
        if (!path.is_string()) continue;
        bool kept = false;
        for (const json& fresh : new_paths[kind]) kept = kept || fresh == path;
        if (!kept) remove_file(path.get<std::string>());
      }
      entry[kind] = new_paths[kind];
    }
    entry["state"] = "installed";
    entry["installed_at"] = now_seconds();
    delete_dir(inbox);
    any = true;
  }
  if (any) save_db(db);
}

void InstallStore::uninstall(std::string_view item_id) {
  if (!valid_id(item_id)) {
    warn("refused Workshop item id \"" + std::string(item_id) + "\"");
    return;
  }
  const std::string key(item_id);
  json db = load_db();
  const json entry = db.value(key, json::object());
  std::vector<std::string> paths;
  for (const char* kind : {"mods", "styles"}) {
    const json list = entry.is_object() ? entry.value(kind, json::array()) : json::array();
    if (!list.is_array()) continue;
    for (const json& path : list) {
      if (path.is_string()) paths.push_back(path.get<std::string>());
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

void InstallStore::reconcile() {
  json db = load_db();
  json kept_db = json::object();
  for (auto& [key, entry] : db.items()) {
    if (!entry.is_object() || !valid_id(key)) continue;
    if (text_of(entry, "state") == "pending") {
      const fs::path inbox = user(INBOX_DIR) / key;
      const json files = entry.value("files", json::object());
      bool any_file = false;
      for (const char* kind : {"mods", "styles"}) {
        const json names = files.is_object() ? files.value(kind, json::array()) : json::array();
        if (!names.is_array()) continue;
        for (const json& raw : names) {
          if (!raw.is_string()) continue;
          const fs::path name = raw.get<std::string>();
          std::error_code ec;
          any_file = any_file || fs::is_regular_file(name.is_absolute() ? name : inbox / name, ec);
        }
      }
      if (!any_file) {
        delete_dir(inbox);
        continue;
      }
    }
    kept_db[key] = entry;
  }
  if (kept_db.size() != db.size()) save_db(kept_db);

  json pending = modio_pending();
  json kept = json::object();
  for (auto& [key, value] : pending.items()) {
    const std::string name = value.is_object() ? safe_file_name(text_of(value, "filename")) : std::string();
    std::error_code ec;
    // A refused id is never used as a folder name, not even to clean up.
    if (!valid_id(key)) continue;
    if (name.empty() || !fs::is_regular_file(user(MODIO_INBOX_DIR) / key / name, ec)) {
      delete_dir(user(MODIO_INBOX_DIR) / key);
      continue;
    }
    kept[key] = value;
  }
  if (kept.size() != pending.size()) save(MODIO_PENDING_DB, kept);
  reconcile_installed();
}

void apply_pending_installs(const fs::path& user_dir, const fs::path& mods_dir) {
  // Constructing the file manager carries out the deletions the previous run queued.
  files::FileManager files(user_dir, mods_dir);
  InstallStore store(user_dir, mods_dir, &files);
  store.install_pending();
  store.modio_install_pending();
  store.reconcile();
}

}  // namespace mods::repository
