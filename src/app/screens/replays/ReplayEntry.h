#pragma once
// One listed replay file as the browser knows it: where it is, which folder it came from and, once its
// data has been read, the version and the characters stored in it. Plain data without Qt, so that the
// list model, the filter and the sort can be used (and measured) without widgets.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Variant.h"

namespace app {

// Whether a character name can be played here. A side without a name counts as installed.
using CharacterInstalled = std::function<bool(std::string_view name)>;

struct ReplayEntry {
  enum class State {
    Pending,     // not read yet
    Read,        // the file is a replay; version and matchup are what it stores
    Unreadable,  // the file is not a replay (damaged, too large, gone); it never opens
  };

  std::string key;  // the file's base name, the row's text
  std::filesystem::path path;
  std::int64_t modified = 0;  // seconds since the epoch
  std::string category = "manual";
  State state = State::Pending;
  std::string version;  // empty until read, and for replays that store none
  std::string matchup;  // "<side 1> vs <side 2>"; empty until read, and without stored characters
  bool has_missing_character = false;
  std::string error;  // why an unreadable file could not be read

  bool read() const { return state != State::Pending; }
  bool unreadable() const { return state == State::Unreadable; }
  // A known version that is not the running one.
  bool other_version(std::string_view current_version) const {
    return !version.empty() && version != current_version;
  }
};

// "autosave" when the file's folder name ends in "autosave", else "backup" when it ends in "backup",
// else "manual".
std::string detect_category(const std::filesystem::path& full_path);

// How a side's character shows in the matchup: "?" for none, else the name screens show for it
// (sim::CharacterRegistry::shown_name over the built-in characters).
std::string shown_character_name(const std::optional<std::string>& name);

// Fills version, matchup and the missing-character flag from a replay's match record and marks the
// entry read.
void apply_replay_record(ReplayEntry& entry, const engine::Dictionary& match_data,
                         const CharacterInstalled& installed);

// Marks the entry unreadable with the reason; whatever an earlier read found is cleared.
void mark_unreadable(ReplayEntry& entry, std::string reason);

}  // namespace app
