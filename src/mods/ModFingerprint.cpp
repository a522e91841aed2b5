/*
 * Boils the started mods down to a list of package hashes once, at construction, then builds the
 * version suffix, the match record and the online registration from that list and the kept
 * records. The constructor runs `_get_hashes`, which also writes a missing `client_side` into the
 * manifests, so it has to come before anything that reads them. `fingerprint` and `append_hash`
 * use only the stored hashes, while `match_mods` and `registration_payload` walk the records again
 * and ask `is_client_side` anew.
 */
#include "mods/ModFingerprint.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "engine/Log.h"

namespace mods {

namespace {

// The manifest keys a registration's active records carry: never `zip_path`, a path on the player's disk.
constexpr const char* RECORD_KEYS[] = {"name", "friendly_name", "author", "version", "id", "client_side"};

// Only a real boolean true counts: the text "true" or the number 1 leaves the mod among those that
// both sides must share.
bool is_client_side(const ModRecord& record) {
  const engine::Variant value = record.manifest.get("client_side");
  return value.is_bool() && value.as_bool();
}

// A value that is not text gives "": a version written as the number 2 is recorded as empty.
std::string text_of(const engine::Dictionary& manifest, const char* key) {
  const engine::Variant value = manifest.get(key);
  return value.is_string() ? value.as_string() : std::string();
}

}  // namespace

ModFingerprint::ModFingerprint(const std::vector<ModRecordPtr>& active_mods)
    : active_(active_mods), hashes_(_get_hashes(active_mods)) {}

std::vector<std::string> ModFingerprint::_get_hashes(const std::vector<ModRecordPtr>& records) {
  std::vector<std::string> hashes;
  for (const ModRecordPtr& record : records) {
    if (!record) continue;
    // This changes the loader's own record, so `registration_payload` later finds the key and
    // sends an explicit false.
    if (!record->manifest.has("client_side")) record->manifest.set("client_side", false);
    if (!is_client_side(*record))
      hashes.push_back(record->hash);
    else
      engine::log_info("ModLoader", record->name() + " mod was client sided");
  }
  return hashes;
}

std::string ModFingerprint::djb2_hex(std::string_view text) {
  std::uint32_t h = 5381;
  // The sum wraps at 32 bits. Bytes are taken as unsigned, since a signed char above 127 would
  // subtract on some platforms and give another hash. "a" gives 5381 * 33 + 97 = 177670, written
  // "2b606".
  for (unsigned char c : text) h = h * 33u + c;
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  // Digits come out lowest first, so each goes in at the front; the test at the end lets a hash of
  // 0 still give "0".
  do {
    out.insert(out.begin(), HEX[h & 15u]);
    h >>= 4;
  } while (h != 0);
  return out;
}

std::string ModFingerprint::fingerprint() const {
  // Without this, no mods would hash as empty text to "1505" and look like a mod set.
  if (hashes_.empty()) return {};
  std::string joined;
  // Load order counts: the same packages joined in another order are a different text.
  for (const std::string& hash : hashes_) joined += hash;
  return djb2_hex(joined);
}

// Version "1.2" with a fingerprint of "2b606" becomes "1.2-2b606".
std::string ModFingerprint::append_hash(std::string_view version) const {
  const std::string print = fingerprint();
  return print.empty() ? std::string(version) : std::string(version) + "-" + print;
}

engine::Array ModFingerprint::match_mods() const {
  engine::Array record;
  for (const ModRecordPtr& mod : active_) {
    if (!mod || is_client_side(*mod)) continue;
    record.push_back(engine::Dictionary{
        {"name", mod->name()}, {"version", text_of(mod->manifest, "version")}, {"hash", mod->hash}});
  }
  return record;
}

engine::Dictionary ModFingerprint::registration_payload(std::string_view version,
                                                        bool charloader_enabled) const {
  engine::Array active_records, normal_mods, normal_folders;
  engine::Dictionary hash_to_folder;
  // Each package once, in load order, with its mod folders.
  std::vector<std::string> packages;
  std::map<std::string, std::vector<std::string>> folders_of;
  for (const ModRecordPtr& mod : active_) {
    if (!mod) continue;
    // Who the mod is, not the whole manifest: a description of 16K characters or a long dependency
    // list would carry the registration past what one call may hold, and the receiver reads none of it.
    engine::Dictionary manifest;
    for (const char* key : RECORD_KEYS)
      if (const engine::Variant* value = mod->manifest.find(key)) manifest.set(key, *value);
    active_records.push_back(engine::Array{engine::Variant(mod->hash), engine::Variant(manifest)});
    std::vector<std::string>& folders = folders_of[mod->hash];
    // An empty list means the package is new: the lookup above has just created it, and the push
    // below fills it at once. `packages` keeps the load order, which the map, sorted by hash,
    // would lose.
    if (folders.empty()) packages.push_back(mod->hash);
    if (std::find(folders.begin(), folders.end(), mod->mod_folder) == folders.end())
      folders.push_back(mod->mod_folder);
    // Client-side mods stay in `active_mods` and `hash_to_folder` but out of the two normal lists.
    if (is_client_side(*mod)) continue;
    if (std::find(normal_mods.begin(), normal_mods.end(), engine::Variant(mod->hash)) == normal_mods.end())
      normal_mods.push_back(mod->hash);
    if (std::find(normal_folders.begin(), normal_folders.end(), engine::Variant(mod->mod_folder)) ==
        normal_folders.end())
      normal_folders.push_back(mod->mod_folder);
  }
  for (const std::string& hash : packages) {
    std::string joined;
    // Folders "A" and "B" of one package become "A, B".
    for (const std::string& folder : folders_of[hash]) joined += (joined.empty() ? "" : ", ") + folder;
    hash_to_folder.set(hash, joined);
  }
  return engine::Dictionary{{"active_mods", active_records},    {"normal_mods", normal_mods},
                            {"normal_folders", normal_folders}, {"hash_to_folder", hash_to_folder},
                            {"char_mods", engine::Array()},     {"char_folders", engine::Array()},
                            {"version", std::string(version)},  {"charloader_enabled", charloader_enabled}};
}

}  // namespace mods
