#pragma once
// Replay files: one canonical MessagePack dictionary a file, nothing else in it. The dictionary is the
// match's match_data (without "spectating", "replay" and "replay_challenge") plus "frames", "version",
// "mod_data", the mods that changed the simulation ("mods", ReplayMods.h) and, for matches with a chess
// or increment clock, "chess_timer_state". The encoding keeps
// every type, so side and tick keys come back as whole numbers.
//
// Files come from other players and other versions: reading never trusts them and answers anything that
// is not a replay with an error, never with a half-read record.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/Files.h"
#include "engine/MsgPack.h"
#include "engine/Variant.h"

namespace sim {

inline constexpr std::size_t MAX_BACKUPS = 30;

// The three replay folders inside a user data folder.
struct ReplayFolders {
  explicit ReplayFolders(const std::filesystem::path& user_dir)
      : root(user_dir / "replay"), autosave(root / "autosave"), backup(root / "backup") {}
  std::filesystem::path root;      // saved by the player
  std::filesystem::path autosave;  // online and spectated matches
  std::filesystem::path backup;    // after every turn, the newest MAX_BACKUPS kept
};

// The dictionary a replay file holds. Deep copies: later changes to the match do not reach it. With
// `mods`, they are the record of the mods the match ran with.
engine::Dictionary make_replay_dictionary(const engine::Dictionary& match_data,
                                          const engine::Dictionary& frames, std::string_view version,
                                          const std::optional<engine::Dictionary>& chess_timer_state,
                                          const engine::Array* mods = nullptr);

// Writes the encoded dictionary atomically, replacing any earlier file.
engine::FileResult write_replay_file(const std::filesystem::path& path, const engine::Dictionary& replay);
// The same in two steps, so that the writing may happen on another thread.
engine::Bytes encode_replay_file(const engine::Dictionary& replay);
engine::FileResult write_replay_file(const std::filesystem::path& path, const engine::Bytes& bytes);

struct ReplayContents {
  // The replay's match_data, ready to be marked as a replay and started: without "frames", "spectating",
  // "replay" and "replay_challenge", "mod_data" present, the timer settings normalised.
  engine::Dictionary match_data;
  engine::Dictionary frames;  // the recorded frames, checked by check_replay_frames
};
using ReplayReadResult = engine::Expected<ReplayContents>;

ReplayReadResult read_replay_file(const std::filesystem::path& path, const engine::DecodeLimits& limits = {});
// The same from the file's bytes; source names them in errors.
ReplayReadResult parse_replay(std::span<const std::uint8_t> bytes, const std::string& source,
                              const engine::DecodeLimits& limits = {});

// Deletes the oldest ".replay" files directly in the folder (by modification time; equal times by name)
// until `keep` remain. A file that cannot be deleted stays.
void rotate_backups(const std::filesystem::path& folder, std::size_t keep = MAX_BACKUPS);

// File name without its last extension -> {"path": full path, "modified": seconds since the epoch} for
// every ".replay" file directly in the root folder, then the autosave and backup folders when asked;
// a later folder's file replaces an entry of the same name. Within a folder, entries go by name.
engine::Dictionary list_replay_files(const ReplayFolders& folders, bool autosave, bool backups);

// The file's modification time in whole seconds since the epoch; 0 when it cannot be read.
std::int64_t modified_seconds(const std::filesystem::path& path);

}  // namespace sim
