#pragma once
// The mods check of an online registration. A machine with mods registers with a record (the mod
// loader's registration payload) instead of its version text; two such records agree when both hold
// the same packages of server-side mods, compared by package MD5 (a mod's folder keeps its name from one
// version to the next, so folder names would let two versions of one mod meet), and the same base
// version. The record comes from the peer: it is read with bounds, and one that cannot be read refuses.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace net {

inline constexpr std::string_view MODS_DIFFER_TEXT =
    "Can't connect, you both need to share every server-side mod that isn't a character.\nDifferences: ";
// With the own version, then the opponent's.
inline constexpr std::string_view MOD_RECORD_VERSIONS_TEXT =
    "Mismatched game versions.\nYou: %s, Opponent: %s.";
inline constexpr std::size_t MAX_PAYLOAD_PACKAGES = 256;
inline constexpr std::size_t MAX_PAYLOAD_FOLDER_BYTES = 1024;
inline constexpr std::size_t MAX_PAYLOAD_VERSION_BYTES = 64;

struct ModPayload {
  std::string version;
  // Package MD5s of the server-side mods that are not characters.
  std::vector<std::string> normal_mods;
  // Package MD5 -> its mod folders, joined by ", ".
  std::map<std::string, std::string> hash_to_folder;
  bool has_charloader = false;
  bool charloader_enabled = true;
};

// The fields of a registration record that the check reads; a record without "normal_mods" holds none.
engine::Expected<ModPayload> read_mod_payload(const engine::Variant& payload);
// The two hold the same server-side packages.
bool _compare_checksum(const ModPayload& player1, const ModPayload& player2);
// The packages in only one of the two, by the first's then the second's folders ("without a name" when
// neither names it); a name met again is marked " (diff. versions)" once more.
std::string update_diffList(const ModPayload& player1, const ModPayload& player2);

}  // namespace net
