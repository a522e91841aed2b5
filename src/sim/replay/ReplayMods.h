#pragma once
// The mods that change the simulation, as a match and a replay record them: the match data's "mods",
// an array of {"name", "version", "hash"} in load order, the hash being the MD5 of the mod's package.
// A match plays the same on two machines, and a replay plays as it was recorded, only when both run
// the same packages, so the record is compared by package hash (a mod at another version is another
// package). Mods that only change the look are not in it.
//
// The record comes from peers and replay files: it is read with bounds and a damaged one is an error.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace sim {

inline constexpr std::string_view MATCH_MODS_KEY = "mods";
inline constexpr std::size_t MAX_MATCH_MODS = 256;
inline constexpr std::size_t MAX_MATCH_MOD_NAME_BYTES = 128;
inline constexpr std::size_t MAX_MATCH_MOD_VERSION_BYTES = 64;
// A replay whose mods are not this installation's (before the differences, as "a, b (diff. versions)").
inline constexpr std::string_view REPLAY_MODS_TEXT =
    "This replay needs the mods it was recorded with.\nDifferences: ";

struct MatchMod {
  std::string name;
  std::string version;
  std::string hash;  // 32 lower-case hex digits
};

// The entries of a record, or why it is not one.
engine::Expected<std::vector<MatchMod>> parse_match_mods(const engine::Variant& record);
engine::Array match_mods_record(const std::vector<MatchMod>& mods);

// The mods by which two records differ, by package hash: each mod of `recorded` whose package is not in
// `own`, then each of `own` whose package is not in `recorded`, named once; a name met again (the same
// mod from another package) is marked " (diff. versions)" once more. Empty when they hold the same
// packages.
std::vector<std::string> match_mod_differences(const std::vector<MatchMod>& recorded,
                                               const std::vector<MatchMod>& own);
// The same for a match's "mods" (a match without one ran no mods) against this machine's record; a
// record that cannot be read is one difference of its own.
std::vector<std::string> match_mod_differences(const engine::Dictionary& match_data,
                                               const engine::Array& own);

// A replay plays only with the mods it was recorded with; one recorded before replays kept their mods
// (no "mods") plays as it always did. The error names the differences.
engine::Expected<void> check_replay_mods(const engine::Dictionary& replay, const engine::Array& own);

std::string join_names(const std::vector<std::string>& names);

}  // namespace sim
