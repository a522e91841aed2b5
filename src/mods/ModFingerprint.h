#pragma once
// Which of the started mods matter to other players and to replays, and what the game tells them about
// those mods. A mod whose manifest says `client_side` true only changes this machine's look; every other
// started mod may change the simulation, so two machines, or a replay and its player, must run the same
// packages of them. Packages are told apart by their MD5 only: a mod's folder name stays the same from
// one version to the next, so comparing names would let two versions of one mod play a match together.
//
// `_get_hashes` and `is_modded` are what the online layer asks once mods are on; `fingerprint` is the
// text appended to the version; `match_mods` is the record a match and a replay carry
// (sim/replay/ReplayMods.h); `registration_payload` is what a machine registers with online.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Variant.h"
#include "mods/ModLoader.h"

namespace mods {

class ModFingerprint {
 public:
  // Over the loader's `active_mods`, in load order. Adds `client_side` false to each manifest without it.
  explicit ModFingerprint(const std::vector<ModRecordPtr>& active_mods);

  // The package hashes of the records that are not client-side, in record order (one per mod, so a
  // package with two such mods is there twice); "NAME mod was client sided" on the console for the others.
  static std::vector<std::string> _get_hashes(const std::vector<ModRecordPtr>& records);
  // At least one started mod changes the simulation.
  bool is_modded() const { return !hashes_.empty(); }
  const std::vector<std::string>& hashes() const { return hashes_; }

  // The djb2 hash of the joined hashes, lower-case hexadecimal without leading zeros; "" without hashes.
  std::string fingerprint() const;
  static std::string djb2_hex(std::string_view text);
  // The version text with "-" and the fingerprint appended, when there is one.
  std::string append_hash(std::string_view version) const;

  // The mods that change the simulation: [{"name", "version", "hash"}, ...] in load order.
  engine::Array match_mods() const;
  // The record a machine with mods registers with: {"active_mods", "normal_mods", "normal_folders",
  // "hash_to_folder", "char_mods", "char_folders", "version", "charloader_enabled"}. The active records
  // go as [hash, {name, friendly_name, author, version, id, client_side}]: never `zip_path`, which is a
  // path on the player's own disk, nor the long texts, which would not fit one call.
  engine::Dictionary registration_payload(std::string_view version, bool charloader_enabled) const;

 private:
  std::vector<ModRecordPtr> active_;
  std::vector<std::string> hashes_;
};

}  // namespace mods
