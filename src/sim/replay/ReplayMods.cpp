/*
 * Turns a match's mods record into checked MatchMod values and back, and tells which packages two
 * records do not share. check_replay_mods passes a replay's data to the dictionary overload of
 * match_mod_differences, which parses both sides and hands them to the vector overload. An empty
 * list of differences means the replay may play; otherwise join_names puts the list into the error
 * text.
 */
#include "sim/replay/ReplayMods.h"

#include <algorithm>
#include <map>
#include <set>

namespace sim {

namespace {

constexpr std::string_view DIFFERENT_VERSIONS = " (diff. versions)";
constexpr std::string_view UNREADABLE_RECORD = "(unreadable mods record: ";

bool is_md5(const engine::Variant& v) {
  if (!v.is_string() || v.as_string().size() != 32) return false;
  // Upper-case digits are refused, because hashes are later compared as plain text and "AB" would
  // not equal "ab".
  return std::all_of(v.as_string().begin(), v.as_string().end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_text(const engine::Variant& v, std::size_t max_bytes) {
  return v.is_string() && v.as_string().size() <= max_bytes;
}

}  // namespace

engine::Expected<std::vector<MatchMod>> parse_match_mods(const engine::Variant& record) {
  if (!record.is_array()) return engine::fail("the mods record is no list");
  const engine::Array& entries = record.as_array();
  // Checked before the loop, so an oversized record is refused without copying an entry.
  if (entries.size() > MAX_MATCH_MODS)
    return engine::fail("the mods record holds more than " + std::to_string(MAX_MATCH_MODS) + " mods");
  std::vector<MatchMod> mods;
  for (const engine::Variant& entry : entries) {
    if (!entry.is_dictionary()) return engine::fail("a mod of the record is no dictionary");
    const engine::Dictionary& mod = entry.as_dictionary();
    const engine::Variant name = mod.get("name"), version = mod.get("version"), hash = mod.get("hash");
    // One bad entry fails the whole record; skipping it would hide a mod from the comparison.
    if (!is_text(name, MAX_MATCH_MOD_NAME_BYTES) || !is_text(version, MAX_MATCH_MOD_VERSION_BYTES) ||
        !is_md5(hash))
      return engine::fail("a mod of the record has no name, version or package hash");
    mods.push_back({name.as_string(), version.as_string(), hash.as_string()});
  }
  return mods;
}

engine::Array match_mods_record(const std::vector<MatchMod>& mods) {
  engine::Array record;
  for (const MatchMod& mod : mods)
    record.push_back(engine::Dictionary{{"name", mod.name}, {"version", mod.version}, {"hash", mod.hash}});
  return record;
}

std::vector<std::string> match_mod_differences(const std::vector<MatchMod>& recorded,
                                               const std::vector<MatchMod>& own) {
  // Sets make the comparison blind to load order and to a package listed twice.
  std::set<std::string> recorded_hashes, own_hashes;
  for (const MatchMod& mod : recorded) recorded_hashes.insert(mod.hash);
  for (const MatchMod& mod : own) own_hashes.insert(mod.hash);
  std::vector<std::string> names;
  // Maps a name to its index in names, which stays valid while the vector grows. With recorded A
  // (hash 1) and B (hash 2) against own A (hash 3), the first loop lists "A" and "B", then own A
  // is found at index 0, giving "A (diff. versions)", "B".
  std::map<std::string, std::size_t> listed;
  auto add = [&](const MatchMod& mod) {
    if (const auto found = listed.find(mod.name); found != listed.end()) {
      names[found->second] += DIFFERENT_VERSIONS;
      return;
    }
    listed.emplace(mod.name, names.size());
    names.push_back(mod.name);
  };
  for (const MatchMod& mod : recorded)
    if (!own_hashes.contains(mod.hash)) add(mod);
  for (const MatchMod& mod : own)
    if (!recorded_hashes.contains(mod.hash)) add(mod);
  return names;
}

std::vector<std::string> match_mod_differences(const engine::Dictionary& match_data,
                                               const engine::Array& own) {
  const engine::Variant* recorded = match_data.find(MATCH_MODS_KEY);
  const engine::Expected<std::vector<MatchMod>> theirs =
      recorded ? parse_match_mods(*recorded)
               : engine::Expected<std::vector<MatchMod>>(std::vector<MatchMod>{});
  if (!theirs) return {std::string(UNREADABLE_RECORD) + theirs.error() + ")"};
  const engine::Expected<std::vector<MatchMod>> mine = parse_match_mods(engine::Variant(own));
  if (!mine) return {std::string(UNREADABLE_RECORD) + mine.error() + ")"};
  return match_mod_differences(*theirs, *mine);
}

engine::Expected<void> check_replay_mods(const engine::Dictionary& replay, const engine::Array& own) {
  // Has to come before the comparison, which reads a missing record as no mods and would list each
  // of this machine's mods as a difference.
  if (!replay.has(MATCH_MODS_KEY)) return {};
  const std::vector<std::string> differences = match_mod_differences(replay, own);
  if (differences.empty()) return {};
  return engine::fail(std::string(REPLAY_MODS_TEXT) + join_names(differences));
}

std::string join_names(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace sim
