/*
 * Reads the mods record that a peer registers with and tells whether two such records hold the
 * same packages. read_mod_payload() turns the untyped value into a ModPayload or a reason for
 * refusal; _compare_checksum() then gives the yes or no, and update_diffList() the text that names
 * the differences. Those two work on records already read and check no sizes or formats
 * themselves.
 */
#include "net/ModCheck.h"

#include <algorithm>
#include <set>

#include "net/ProfanityFilter.h"

namespace net {

namespace {

// Only lowercase digits pass, so hashes can be compared as plain text.
bool is_md5(const engine::Variant& v) {
  if (!v.is_string() || v.as_string().size() != 32) return false;
  return std::all_of(v.as_string().begin(), v.as_string().end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string without_root(std::string name) {
  for (const std::string_view root : {"res://", "res:/"}) {
    if (name.rfind(root, 0) == 0) return name.substr(root.size());
  }
  return name;
}

}  // namespace

engine::Expected<ModPayload> read_mod_payload(const engine::Variant& payload) {
  if (!payload.is_dictionary()) return engine::fail("the mods record is no dictionary");
  const engine::Dictionary& record = payload.as_dictionary();
  ModPayload out;
  const engine::Variant version = record.get("version");
  if (!version.is_string() || version.as_string().size() > MAX_PAYLOAD_VERSION_BYTES)
    return engine::fail("the mods record has no version");
  out.version = version.as_string();
  if (const engine::Variant* normal = record.find("normal_mods")) {
    if (!normal->is_array() || normal->as_array().size() > MAX_PAYLOAD_PACKAGES)
      return engine::fail("the mods record's server-side mods are no list of packages");
    for (const engine::Variant& hash : normal->as_array()) {
      if (!is_md5(hash)) return engine::fail("the mods record names a package without its MD5");
      out.normal_mods.push_back(hash.as_string());
    }
  }
  if (const engine::Variant* folders = record.find("hash_to_folder")) {
    if (!folders->is_dictionary() || folders->as_dictionary().size() > MAX_PAYLOAD_PACKAGES)
      return engine::fail("the mods record's package folders are no table");
    for (const auto& [hash, names] : folders->as_dictionary()) {
      if (!is_md5(hash) || !names.is_string() || names.as_string().size() > MAX_PAYLOAD_FOLDER_BYTES)
        return engine::fail("the mods record's package folders are no table");
      out.hash_to_folder[hash.as_string()] = names.as_string();
    }
  }
  if (const engine::Variant* charloader = record.find("charloader_enabled")) {
    out.has_charloader = true;
    // A value that is present but no bool counts as enabled; only an explicit false turns it off.
    out.charloader_enabled = !charloader->is_bool() || charloader->as_bool();
  }
  return out;
}

// Sorts copies, so the order in which the packages are listed does not matter. Version and folder
// names are not looked at here.
bool _compare_checksum(const ModPayload& player1, const ModPayload& player2) {
  std::vector<std::string> a = player1.normal_mods, b = player2.normal_mods;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

std::string update_diffList(const ModPayload& player1, const ModPayload& player2) {
  const std::set<std::string> in1(player1.normal_mods.begin(), player1.normal_mods.end());
  const std::set<std::string> in2(player2.normal_mods.begin(), player2.normal_mods.end());
  std::vector<std::string> names;
  std::vector<std::string> bases;
  auto add = [&](const std::string& hash) {
    std::string name = "without a name";
    if (auto it = player1.hash_to_folder.find(hash); it != player1.hash_to_folder.end())
      name = it->second;
    else if (auto it2 = player2.hash_to_folder.find(hash); it2 != player2.hash_to_folder.end())
      name = it2->second;
    name = ProfanityFilter::filter(without_root(name));
    const auto listed = std::find(bases.begin(), bases.end(), name);
    if (listed != bases.end()) {
      names[static_cast<std::size_t>(listed - bases.begin())] += " (diff. versions)";
      return;
    }
    bases.push_back(name);
    names.push_back(name);
  };
  // Without this set, a package that one side lists twice would meet its own name again and be
  // marked as another version.
  std::set<std::string> done;
  for (const std::string& hash : player1.normal_mods)
    if (!in2.contains(hash) && done.insert(hash).second) add(hash);
  for (const std::string& hash : player2.normal_mods)
    if (!in1.contains(hash) && done.insert(hash).second) add(hash);
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace net
