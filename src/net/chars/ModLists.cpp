/*
 * Sorts the active packages into fighter and server-side lists by looking up each package's
 * folders in the mod scan. Those lists then go into a registration record and decide which of the
 * match's mods are left out. The readers at the end take the same kind of lists from a peer and
 * refuse bad input with a reason instead of repairing it.
 */
#include "net/chars/ModLists.h"

#include <algorithm>

namespace net::chars {

namespace {

void add_once(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

bool is_md5(const engine::Variant& v) {
  if (!v.is_string() || v.as_string().size() != 32) return false;
  return std::all_of(v.as_string().begin(), v.as_string().end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

engine::Array to_array(const std::vector<std::string>& list) {
  engine::Array out;
  for (const std::string& item : list) out.push_back(item);
  return out;
}

}  // namespace

ModLists net_updateModLists(const std::vector<ActiveModPackage>& active_mods, const ModScanView& scan) {
  ModLists lists;
  std::set<std::string> handled;
  // Records without a path are not treated as repeats here; add_once still keeps their hashes
  // single.
  for (const ActiveModPackage& record : active_mods) {
    // A package with several mods counts once.
    if (!record.zip_path.empty() && !handled.insert(record.zip_path).second) continue;
    std::vector<std::string> folders;
    // An entry in hash_folders wins even when its list is empty. The fallback text is taken whole,
    // as one folder name.
    const auto listed = scan.hash_folders.find(record.hash);
    if (listed != scan.hash_folders.end())
      folders = listed->second;
    else if (const auto one = scan.hash_to_folder.find(record.hash); one != scan.hash_to_folder.end())
      folders = {one->second};
    bool character = false, server_side = false;
    for (const std::string& folder : folders) {
      // A fighter folder is not tested as server-side. The package-wide serverMods counts only
      // without a folder list: with one, it would also put a package's client-side folders into
      // normal_folders. A package with one fighter folder and one server folder ends up in both
      // char_mods and normal_mods.
      if (scan.charFolders.contains(folder)) {
        character = true;
        add_once(lists.char_folders, folder);
      } else if (scan.server_folders.contains(folder) ||
                 (listed == scan.hash_folders.end() && scan.serverMods.contains(record.hash))) {
        server_side = true;
        add_once(lists.normal_folders, folder);
      }
    }
    if (character) add_once(lists.char_mods, record.hash);
    if (server_side) add_once(lists.normal_mods, record.hash);
  }
  return lists;
}

void write_mod_lists(engine::Dictionary& payload, const ModLists& lists) {
  payload.set("char_mods", to_array(lists.char_mods));
  payload.set("char_folders", to_array(lists.char_folders));
  payload.set("normal_mods", to_array(lists.normal_mods));
  payload.set("normal_folders", to_array(lists.normal_folders));
}

engine::Array match_mods_without_fighters(const engine::Array& match_mods, const ModLists& lists) {
  const auto listed = [](const std::vector<std::string>& list, const std::string& hash) {
    return std::find(list.begin(), list.end(), hash) != list.end();
  };
  engine::Array kept;
  for (const engine::Variant& mod : match_mods) {
    const engine::Variant hash = mod.is_dictionary() ? mod.as_dictionary().get("hash") : engine::Variant();
    // With char_mods {a, b} and normal_mods {b}, a is dropped and b stays, because its server-side
    // part still matters. Entries without a text hash are kept as they are.
    if (hash.is_string() && listed(lists.char_mods, hash.as_string()) && !listed(lists.normal_mods, hash.as_string()))
      continue;
    kept.push_back(mod);
  }
  return kept;
}

engine::Expected<std::vector<std::string>> read_package_list(const engine::Variant& list) {
  if (!list.is_array()) return engine::fail("the package list is no list");
  // Counted before duplicates are merged, so 257 copies of one MD5 are refused.
  if (list.as_array().size() > MAX_PEER_PACKAGES) return engine::fail("the package list is too long");
  std::vector<std::string> out;
  for (const engine::Variant& hash : list.as_array()) {
    if (!is_md5(hash)) return engine::fail("the package list names a package without its MD5");
    add_once(out, hash.as_string());
  }
  return out;
}

engine::Expected<PeerCharLists> read_peer_char_lists(const engine::Dictionary& record) {
  PeerCharLists out;
  // Unlike char_folders, a char_mods that is present but null is refused, since null is no list.
  if (const engine::Variant* chars = record.find("char_mods")) {
    engine::Expected<std::vector<std::string>> read = read_package_list(*chars);
    if (!read) return engine::fail("char_mods: " + read.error());
    out.char_mods = std::move(*read);
  }
  if (const engine::Variant* folders = record.find("char_folders"); folders && !folders->is_nil()) {
    if (!folders->is_array() || folders->as_array().size() > MAX_PEER_FOLDERS)
      return engine::fail("char_folders: no list of folders");
    std::vector<std::string> names;
    for (const engine::Variant& folder : folders->as_array()) {
      if (!folder.is_string() || folder.as_string().empty() ||
          folder.as_string().size() > MAX_FOLDER_NAME_BYTES)
        return engine::fail("char_folders: a folder is no short text");
      add_once(names, folder.as_string());
    }
    // An empty array still sets the optional, which keeps "no folders" apart from "no list sent".
    out.char_folders = std::move(names);
  }
  return out;
}

}  // namespace net::chars
