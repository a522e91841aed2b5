#pragma once
// Which of this machine's mod packages hold custom fighters and which hold server-side mods, and the
// same lists as a peer sends them. A custom fighter plays online only when both machines hold its
// package by the same bytes (the same MD5); server-side packages must agree before anyone connects
// (ModCheck.h). The net layer knows no mod loader: the app and the headless tool hand these the loader's
// records and the mod scan's results as plain values.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace net::chars {

// What a peer's lists may hold: packages, folders, and the bytes of one folder name.
inline constexpr std::size_t MAX_PEER_PACKAGES = 256;
inline constexpr std::size_t MAX_PEER_FOLDERS = 256;
inline constexpr std::size_t MAX_FOLDER_NAME_BYTES = 256;

// One record of the mod loader's active mods, in load order: its package's MD5 and the package path of
// its manifest (`zip_path`, empty when the record has none).
struct ActiveModPackage {
  std::string hash;
  std::string zip_path;
};

// The character select's mod scan, as the lists read it.
struct ModScanView {
  // Package MD5 -> its mod folders.
  std::map<std::string, std::vector<std::string>> hash_folders;
  // Package MD5 -> its folders joined by ", " (the one folder for a package with one).
  std::map<std::string, std::string> hash_to_folder;
  // Folders whose manifest is not client-side.
  std::set<std::string> server_folders;
  // MD5s of packages holding a server-side mod.
  std::set<std::string> serverMods;
  // Folders that registered a fighter (the mod loader's charFolders).
  std::set<std::string> charFolders;
};

// The own lists: package MD5s and folders, each once, in load order.
struct ModLists {
  std::vector<std::string> char_mods;
  std::vector<std::string> normal_mods;
  std::vector<std::string> char_folders;
  std::vector<std::string> normal_folders;
};

ModLists net_updateModLists(const std::vector<ActiveModPackage>& active_mods, const ModScanView& scan);

// Puts the lists into a registration record (ModFingerprint's payload): "char_mods", "char_folders",
// "normal_mods" and "normal_folders" become these, so character packages never count as server-side.
void write_mod_lists(engine::Dictionary& payload, const ModLists& lists);

// The match's mods (ModFingerprint's match_mods, [{"name", "version", "hash"}, ...]) without the
// packages that hold only fighters: a custom fighter's id names its package already, and two machines
// with other fighters still play the built-in ones together.
engine::Array match_mods_without_fighters(const engine::Array& match_mods, const ModLists& lists);

// A peer's character lists, from its registration record or a store challenge.
struct PeerCharLists {
  std::vector<std::string> char_mods;
  // None when the peer sent no folder list.
  std::optional<std::vector<std::string>> char_folders;
};

// A list of package MD5s (32 lower-case hex digits), at most MAX_PEER_PACKAGES; the reason otherwise.
engine::Expected<std::vector<std::string>> read_package_list(const engine::Variant& list);
// "char_mods" (missing: empty) and "char_folders" (missing or null: none) of a record; a record that
// holds them in another shape or past the bounds is refused as a whole.
engine::Expected<PeerCharLists> read_peer_char_lists(const engine::Dictionary& record);

}  // namespace net::chars
