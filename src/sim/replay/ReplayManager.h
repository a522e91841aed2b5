#pragma once
// The replay side of a running application: the frames record of the current match, the flags that
// tell the match whether it plays back or resimulates, the latest turn-clock snapshot, and the replay
// files in the user data folder. The application owns one; tests build their own over a temporary
// folder.
//
// The same record drives every playback: a replay from the browser, the replay after a match, undo,
// resynchronisation and catch-up. The match is rebuilt from its match_data and fed the recorded actions
// tick by tick, so the record must only ever hold what the fighters really consumed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Variant.h"
#include "sim/replay/ReplayFile.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayNames.h"

namespace sim {

// Fails when the file could not be written; the name and path are set either way.
struct ReplaySaveResult : engine::Expected<void> {
  using Expected::Expected;
  std::string file_name;  // the name with ".replay"
  std::filesystem::path path;
  bool replaced = false;  // a file of that name was there before and is gone
};

// A replay encoded and named by its manager (a turn's backup, the end's autosave); writing it touches
// nothing but its folder, so it may be written on any thread.
struct EncodedReplay {
  std::filesystem::path folder;
  std::string file_name;  // with ".replay"
  engine::Bytes bytes;
};

class ReplayManager {
 public:
  using Clock = std::function<LocalDateTime()>;

  // Over engine::user_data_dir(), looked up at each file operation so that --user-dir applies.
  ReplayManager();
  explicit ReplayManager(std::filesystem::path user_dir);

  // The running version written into every file (VERSION, with the mod fingerprint once mods are on).
  void set_version(std::string running_version) { version_ = std::move(running_version); }
  const std::string& version() const { return version_; }
  // The mods of this installation that change the simulation (ReplayMods.h): written into every file,
  // and a replay recorded with others is not played.
  void set_mods(engine::Array mods) { mods_ = std::move(mods); }
  const engine::Array& mods() const { return mods_; }
  // The source of the time stamps in file names; the local clock unless replaced.
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  // Playback state, read and written directly by the match, the interface and the network layer.
  // Both fighters take their actions from the record instead of from the players.
  bool playback = false;
  // The rebuilt match runs through the record at once, without presentation, up to resim_tick.
  bool resimulating = false;
  // The match stops resimulating once its tick is past this; negative: the latest tick - 2.
  std::optional<std::int64_t> resim_tick;
  // The ended match is replayed in full.
  bool play_full = false;
  // Playback inside a match in progress (undo, the replay after the end, catch-up), not from the browser.
  bool replaying_ingame = false;
  // The latest turn-clock snapshot of a chess or increment clock; saved with every replay while set.
  std::optional<engine::Dictionary> chess_timer_state;

  // The frames record. Callers that keep or send it take duplicate(): dictionaries share storage.
  const engine::Dictionary& frames() const { return frames_; }
  // The record itself, not a copy, for the running match: its fighters append each action they take
  // to it, so there is one record however long the match. The record is only ever replaced in place
  // (init, replace_frames, load_replay), so the handle stays good for the life of the manager.
  engine::Dictionary live_frames() { return frames_; }
  // Starts a new, empty record.
  void init();
  // Takes a record from a peer or a challenge (deep copy). A record that cannot drive a playback is
  // refused with the reason and the current record stays.
  engine::Expected<void> replace_frames(const engine::Dictionary& frames);
  // The side keys, 1 and 2.
  static engine::Array frame_ids();

  // Stores a copy of the action the side's fighter consumed at that tick, replacing one stored there
  // before. The fighter skips ghosts, playback and "Undo". Sides other than 1 and 2 are ignored.
  void record_action(int side, std::int64_t tick, const engine::Dictionary& action);
  // The action recorded for the side at that tick, for playback.
  std::optional<engine::Dictionary> action_at(int side, std::int64_t tick) const;
  // The action at the side's highest tick; empty when the side has none.
  std::optional<engine::Dictionary> get_last_action(int side) const;
  // Stores an emote under the side and tick unless playback is on.
  void emote(std::string_view message, int side, std::int64_t tick);
  const engine::Dictionary* emotes(int side) const;

  bool is_finished() const;
  void set_finished(bool finished);
  // Empty when the match has not ended.
  std::string end_reason() const;
  void set_end_reason(std::string_view reason);
  void clear_end_reason();

  // Removes, on both sides, every action recorded after last_tick.
  void cut_replay(std::int64_t last_tick);
  // Whether the recorded final turn decided the match: by "end_reason" first ("ko" and "forfeit" did,
  // "timeout" did not), else by "finished".
  bool should_trim_final_turn() const;
  // Removes the final turn of a record whose final turn decided the match: the actions and emotes at
  // the highest tick. Returns that tick, or 0 when nothing was removed.
  std::int64_t trim_final_turn();
  // Takes back the last turn and starts a resimulation up to just before it. With cut false (resync)
  // every action stays and the resimulation runs to the latest tick - 2. Ignored while resimulating.
  void undo(bool cut = true);

  // File names.
  std::string generate_replay_name() const;
  std::string generate_mp_replay_name(std::string_view p1, std::string_view p2) const;

  // Writes the replay to "replay", under the name or, when it is empty, the time stamp.
  ReplaySaveResult save_replay(const engine::Dictionary& match_data, std::string_view name = "");
  // The automatic save at a match's end, ready for write_autosave: for "replay/autosave", under the
  // name or, when it is empty, the time stamp.
  EncodedReplay make_autosave(const engine::Dictionary& match_data, std::string_view name = "") const;
  // The autosave of an online or spectated match, named after both players.
  EncodedReplay make_mp_autosave(const engine::Dictionary& match_data, std::string_view p1,
                                 std::string_view p2) const;
  // Writes an autosave into its folder.
  static ReplaySaveResult write_autosave(const EncodedReplay& replay);
  // A backup of the match so far, ready for write_replay_backup.
  EncodedReplay make_replay_backup(const engine::Dictionary& match_data) const;
  // Writes the backup into its folder and keeps the newest MAX_BACKUPS there.
  static ReplaySaveResult write_replay_backup(const EncodedReplay& backup);

  // The replay files on disk (see list_replay_files). Leaves the frames record alone.
  engine::Dictionary load_replays(bool autosave = true, bool backups = true) const;
  // Reads a replay for a look at it (version, characters) without touching the record.
  ReplayReadResult read_replay(const std::filesystem::path& path) const;
  // Reads a replay to play it: on success the record becomes the file's frames. On failure nothing
  // changes and the error says why; no match may start from a failed result. A replay recorded with
  // other mods than this installation runs fails too (check_replay_mods).
  ReplayReadResult load_replay(const std::filesystem::path& path);

  ReplayFolders folders() const { return ReplayFolders(user_dir()); }

 private:
  std::filesystem::path user_dir() const;
  ReplaySaveResult write(const engine::Dictionary& match_data, std::string_view name,
                         const std::filesystem::path& folder);
  engine::Bytes encode(const engine::Dictionary& match_data) const;
  // Gives the record the contents of a fresh one that shares nothing with its source.
  void take_record(const engine::Dictionary& fresh);

  std::optional<std::filesystem::path> user_dir_;
  std::string version_;
  engine::Array mods_;
  Clock clock_;
  engine::Dictionary frames_;
};

}  // namespace sim
