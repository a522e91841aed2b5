#pragma once
// A match data file in JSON, as the game's `--match` and the headless tool's `run`, `sync-test` and
// `peer` read it: one size limit and one set of reasons for both.

#include <cstddef>
#include <filesystem>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace sim {

inline constexpr std::size_t MAX_MATCH_FILE_BYTES = 4u << 20;

// The record of a match file, its side keys ("1", "2") turned into the whole numbers the match and the
// replay use; or "PATH: reason".
engine::Expected<engine::Dictionary> read_match_file(const std::filesystem::path& path);

// A copy of a match record read from JSON, its side keys turned into whole numbers.
engine::Dictionary match_record_from_json(const engine::Dictionary& json);

}  // namespace sim
