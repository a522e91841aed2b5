// The repository's side of the install store: downloads checked against their file record (its MD5
// when it carries one, its size) and kept in "modio_inbox" until the next start puts them in the mods
// folder, and the record of the repository mods installed.

#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "files/FileManager.h"
#include "mods/repository/InstallStore.h"
#include "mods/repository/InstallStoreHelpers.h"

namespace mods::repository {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace install_helpers;

namespace {

// Takes a whole number, or text that valid_id accepts, such as "42" for 42; a missing key or
// another type gives 0, which callers treat as no value.
std::int64_t whole_of(const json& object, const char* key) {
  if (!object.is_object()) return 0;
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string() && InstallStore::valid_id(it->get<std::string>())) return std::stoll(it->get<std::string>());
  return 0;
}

// Accepts lower-case digits only, so the caller lowers the text first.
bool is_md5(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

// --- repository downloads

json InstallStore::modio_pending() const { return load(MODIO_PENDING_DB); }

std::optional<fs::path> InstallStore::modio_download_path(std::string_view mod_id, const json& file_record) {
  if (!valid_id(mod_id)) {
    warn("refused repository mod id \"" + shown(std::string(mod_id)) + "\"");
    return std::nullopt;
  }
  // The service's file name passes through safe_file_name before it becomes part of a path.
  // Without a usable one, mod 42 gets "modio_42_mod.zip" in the inbox folder "42".
  std::string name = safe_file_name(text_of(file_record, "filename"));
  if (name.empty()) name = "mod.zip";
  if (!ends_with_zip(name)) name += ".zip";
  const fs::path folder = user(MODIO_INBOX_DIR) / std::string(mod_id);
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder / ("modio_" + std::string(mod_id) + "_" + name);
}

// Runs after the download has been written to `path`. The entry is saved only once both checks
// pass, and a file that fails either is deleted, so a pending entry stands for a file that was
// checked.
bool InstallStore::modio_record_pending(std::string_view mod_id, const json& meta, const fs::path& path,
                                        const json& file_record) {
  if (!valid_id(mod_id)) {
    warn("refused repository mod id \"" + shown(std::string(mod_id)) + "\"");
    return false;
  }
  // The file must lie directly in the mod's own inbox folder, because only its file name is stored
  // and modio_install_pending rebuilds the path from the mod id and that name.
  if (path.parent_path().lexically_normal() != (user(MODIO_INBOX_DIR) / std::string(mod_id)).lexically_normal()) {
    warn("refused a download outside its inbox folder: " + path.string());
    return false;
  }
  const json hash = file_record.is_object() ? file_record.value("filehash", json::object()) : json::object();
  // The MD5 is checked when the record carries one (a key the service does not promise), the size always.
  const bool carries_md5 = hash.is_object() && hash.contains("md5") && !text_of(hash, "md5").empty();
  const std::string expected = lower(text_of(hash, "md5"));
  const std::string actual = file_md5(path);
  // An MD5 that is present but malformed refuses the download; it does not fall back to the size
  // check alone.
  if (carries_md5 && (!is_md5(expected) || actual != expected)) {
    warn("the download of mod " + std::string(mod_id) + " does not match its MD5; discarded");
    remove_file(path);
    return false;
  }
  std::error_code size_error;
  const std::int64_t size = static_cast<std::int64_t>(fs::file_size(path, size_error));
  const std::int64_t promised = whole_of(file_record, "filesize");
  // A promised size of 1000 refuses a file of 990 bytes. A promised size of 0 counts as not given,
  // which is accepted only when an MD5 has already matched; with neither there is nothing to check
  // against.
  if (actual.empty() || size_error || (promised > 0 && size != promised) || (!carries_md5 && promised <= 0)) {
    warn("the download of mod " + std::string(mod_id) + " does not match its size; discarded");
    remove_file(path);
    return false;
  }
  json pending = modio_pending();
  // Replaces an earlier entry for the same mod. The digest stored is the one computed here, so the
  // install can check the file again even when the record carried no MD5.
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
  // The id becomes a folder name that is deleted recursively below, so an invalid one must stop
  // here.
  if (!valid_id(mod_id)) return;
  json pending = modio_pending();
  pending.erase(std::string(mod_id));
  save(MODIO_PENDING_DB, pending);
  delete_dir(user(MODIO_INBOX_DIR) / std::string(mod_id));
}

// Goes through the pending entries and rebuilds the list in `kept`. Installed entries and those
// whose file no longer matches are left out; malformed entries and failed copies are carried over,
// so a copy that failed is tried again on the next run.
void InstallStore::modio_install_pending() {
  json pending = modio_pending();
  if (pending.empty()) return;
  json kept = json::object();
  bool changed = false;
  for (auto& [key, value] : pending.items()) {
    const std::string name = value.is_object() ? safe_file_name(text_of(value, "filename")) : std::string();
    // The key and the name both become path parts, so an entry where either is unusable is carried
    // over without touching the disk.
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
    // below() resolves links, so a source that leads out of the inbox is not copied. The copy
    // comes before the old file's removal: if it fails, the installed version and its record stay
    // as they were.
    if (!below(inbox, source) || !copy_through_temp(source, target)) {
      kept[key] = value;
      continue;
    }
    // The old file goes only when it is one of ours: a record is a file anyone can edit.
    const std::string old_path = text_of(get_installed(key), "path");
    // An update may keep its file name; then the old path equals the target, and removing it would
    // delete the file just copied.
    if (!old_path.empty() && fs::path(old_path) != target && below(mods_dir_, old_path)) remove_file(old_path);
    record_installed(key, {{"file_id", whole_of(value, "file_id")},
                           {"path", target.string()},
                           {"filename", name},
                           {"name", text_of(value, "name")},
                           {"profile_url", text_of(value, "profile_url")},
                           {"user_id", whole_of(value, "user_id")}});
    // The inbox copy goes only after the installed record has been saved.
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

// Replaces the mod's whole record. The path is also taken off the deletion queue, since an earlier
// uninstall may have queued the same file and it would otherwise take the new install with it.
void InstallStore::record_installed(std::string_view mod_id, const json& record) {
  json db = installed();
  db[std::string(mod_id)] = record;
  save(INSTALLED_DB, db);
  if (files_) files_->unmark_for_deletion(text_of(record, "path"));
}

void InstallStore::queue_uninstall(std::string_view mod_id) {
  json db = installed();
  const std::string path = text_of(db.value(std::string(mod_id), json::object()), "path");
  // The path comes from an editable file, so only one below the mods folder is queued. The record
  // is erased afterwards in every branch, also when the path is empty or refused.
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

// Drops records whose file is gone, for instance after a user deleted it by hand, and records of
// the wrong shape. Only the latter are listed in `malformed`, which makes save_without keep a copy
// of the original and warn.
void InstallStore::reconcile_installed() {
  json db = installed();
  json kept = json::object();
  std::vector<std::string> malformed;
  for (auto& [key, value] : db.items()) {
    // A missing "path" reads as null here, which is not a string, so it counts as malformed; an
    // empty string is well formed but is dropped below.
    if (!valid_id(key) || !value.is_object() || !value.value("path", json()).is_string()) {
      malformed.push_back(key);
      continue;
    }
    const std::string path = text_of(value, "path");
    std::error_code ec;
    if (!path.empty() && fs::is_regular_file(path, ec)) kept[key] = value;
  }
  // `kept` only ever receives entries of `db`, so equal sizes mean nothing was dropped and the
  // file is not rewritten. With five records, one malformed and one without its file, three are
  // saved and one key is reported.
  if (kept.size() != db.size()) save_without(INSTALLED_DB, kept, malformed);
}

}  // namespace mods::repository
