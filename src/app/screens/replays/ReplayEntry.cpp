#include "app/screens/replays/ReplayEntry.h"

#include <utility>

#include "sim/match/CharacterRegistry.h"

namespace app {

namespace {

// The name of a side's character, or none when the side or its name is missing. A side may also be
// stored as the bare name, as the match set-up accepts it.
std::optional<std::string> side_character(const engine::Dictionary& characters, std::int64_t side) {
  const engine::Variant* entry = characters.find(engine::Variant(side));
  if (entry == nullptr) return std::nullopt;
  if (entry->is_string()) return entry->as_string();
  if (!entry->is_dictionary()) return std::nullopt;
  const engine::Variant* name = entry->as_dictionary().find("name");
  if (name == nullptr || !name->is_string()) return std::nullopt;
  return name->as_string();
}

bool ends_with(const std::string& text, std::string_view suffix) { return text.ends_with(suffix); }

}  // namespace

std::string detect_category(const std::filesystem::path& full_path) {
  const std::string folder = full_path.parent_path().filename().string();
  if (ends_with(folder, "autosave")) return "autosave";
  if (ends_with(folder, "backup")) return "backup";
  return "manual";
}

std::string shown_character_name(const std::optional<std::string>& name) {
  if (!name) return "?";
  // Mod characters carry their short name in the registry name; built-in ones may come as paths.
  static const sim::CharacterRegistry built_in;
  return built_in.shown_name(*name);
}

void apply_replay_record(ReplayEntry& entry, const engine::Dictionary& match_data,
                         const CharacterInstalled& installed) {
  entry.state = ReplayEntry::State::Read;
  entry.error.clear();
  entry.version.clear();
  entry.matchup.clear();
  entry.has_missing_character = false;
  if (const engine::Variant* version = match_data.find("version")) {
    // Only a scalar is a version; anything bigger in its place is a damaged file, not a label.
    if (version->is_string())
      entry.version = version->as_string();
    else if (version->is_int() || version->is_real() || version->is_bool())
      entry.version = version->to_display_string();
  }
  const engine::Variant* characters = match_data.find("selected_characters");
  if (characters == nullptr || !characters->is_dictionary()) return;
  const std::optional<std::string> p1 = side_character(characters->as_dictionary(), 1);
  const std::optional<std::string> p2 = side_character(characters->as_dictionary(), 2);
  entry.matchup = shown_character_name(p1) + " vs " + shown_character_name(p2);
  for (const std::optional<std::string>& name : {p1, p2}) {
    if (name && !installed(*name)) entry.has_missing_character = true;
  }
}

void mark_unreadable(ReplayEntry& entry, std::string reason) {
  entry.state = ReplayEntry::State::Unreadable;
  entry.error = std::move(reason);
  entry.version.clear();
  entry.matchup.clear();
  entry.has_missing_character = false;
}

}  // namespace app
