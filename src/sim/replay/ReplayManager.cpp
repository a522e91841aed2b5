/*
 * Keeps the frames record of the current match, edits it, and carries it to and from replay files.
 * Recording, emotes, cutting and trimming work on frames_ directly, while outside records pass a
 * check and a deep copy before take_record puts their contents in place. Saving combines
 * match_data with the record, version, clock snapshot and mods, then writes the bytes. Autosaves
 * and backups split this into a make step that reads the manager and a static write step that
 * needs just the encoded result. undo edits the record first and then sets the resimulation flags.
 */
#include "sim/replay/ReplayManager.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "engine/Files.h"
#include "engine/Log.h"
#include "sim/object/ReplayFramesCopy.h"
#include "sim/replay/ReplayMods.h"
#include "sim/replay/Version.h"

namespace sim {

namespace fs = std::filesystem;
using engine::Dictionary;
using engine::Variant;

namespace {

constexpr std::string_view LOG_NAME = "ReplayManager";

bool is_side(int side) { return side == 1 || side == 2; }

// Made once: the playback reads the emotes every tick of each fighter.
const Variant& emotes_key() {
  static const Variant key("emotes");
  return key;
}

// Creates the folder when missing and clears what interrupted writes left in it.
void open_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  remove_replay_temporaries(folder);
}

ReplaySaveResult write_bytes(const engine::Bytes& bytes, const std::string& file_name, const fs::path& folder) {
  const fs::path path = folder / file_name;
  std::error_code ec;
  // Asked before the write, because afterwards the path exists whether or not an older replay was
  // replaced.
  const bool existed = fs::exists(path, ec);
  const engine::FileResult written = write_replay_file(path, bytes);
  ReplaySaveResult result;
  if (!written) {
    // The temporary is ours to know about; the message names the replay's own path, once.
    std::string error = written.error();
    // Rebuilds the temporary's name from the path and this process's id to find it in the error
    // text. When it does not occur there, the message stays as it is.
    const std::string temporary = replay_temporary_path(path, static_cast<long>(::getpid())).string();
    if (const std::size_t at = error.find(temporary); at != std::string::npos) {
      error.replace(at, temporary.size(), path.string());
    }
    engine::log_warning(LOG_NAME, "cannot save the replay: " + error);
    result = ReplaySaveResult(engine::fail(std::move(error)));
  }
  // Set after the failure branch, which assigns a whole new result and would wipe the name and
  // path.
  result.file_name = file_name;
  result.path = path;
  result.replaced = existed && written;
  return result;
}

}  // namespace

ReplayManager::ReplayManager()
    : version_(VERSION), clock_(local_date_time_now), frames_(empty_replay_frames()) {}

ReplayManager::ReplayManager(fs::path user_dir) : ReplayManager() { user_dir_ = std::move(user_dir); }

fs::path ReplayManager::user_dir() const { return user_dir_ ? *user_dir_ : engine::user_data_dir(); }

// The record.

void ReplayManager::init() { take_record(empty_replay_frames()); }

// fresh must share no nested dictionaries with its source: the loop below hands its values over
// without duplicating them. If it is the record's own storage, clear() would empty it before the
// copy, hence the early return.
void ReplayManager::take_record(const Dictionary& fresh) {
  // In place: the running match holds this very record (live_frames).
  if (fresh.same_storage(frames_)) return;
  // Clearing first also drops keys that the fresh record lacks, such as the "end_reason" of an
  // earlier match.
  frames_.clear();
  for (const auto& [key, value] : fresh) frames_.set(key, value);
}

engine::Expected<void> ReplayManager::replace_frames(const Dictionary& frames) {
  // Checked before anything is touched, so a refused record leaves the current one whole.
  if (engine::Expected<void> checked = check_replay_frames(Variant(frames)); !checked) return checked;
  take_record(frames.duplicate());
  return {};
}

engine::Array ReplayManager::frame_ids() { return engine::Array{1, 2}; }

void ReplayManager::record_action(int side, std::int64_t tick, const Dictionary& action) {
  if (!is_side(side)) return;
  own_side_actions(frames_, side).set(tick, action.duplicate());
}

std::optional<Dictionary> ReplayManager::action_at(int side, std::int64_t tick) const {
  const Dictionary* actions = side_actions(frames_, side);
  if (actions == nullptr) return std::nullopt;
  const Variant* action = actions->find(tick);
  if (action == nullptr || !action->is_dictionary()) return std::nullopt;
  // This hands out the recorded dictionary without duplicating it; a caller that wants to change
  // it should take duplicate() first.
  return action->as_dictionary();
}

std::optional<Dictionary> ReplayManager::get_last_action(int side) const {
  const std::optional<std::int64_t> tick = highest_tick(frames_, side);
  return tick ? action_at(side, *tick) : std::nullopt;
}

void ReplayManager::emote(std::string_view message, int side, std::int64_t tick) {
  if (playback || !is_side(side)) return;
  // Records from files and peers may lack the map, or hold something else there.
  Variant* all = frames_.find(emotes_key());
  if (all == nullptr || !all->is_dictionary()) {
    frames_.set(emotes_key(), Dictionary());
    // The earlier pointer was null or led to a value of the wrong type, so the new map is looked
    // up again before it is used. The side's own map below follows the same pattern.
    all = frames_.find(emotes_key());
  }
  Variant* own = all->as_dictionary().find(side);
  if (own == nullptr || !own->is_dictionary()) {
    all->as_dictionary().set(side, Dictionary());
    own = all->as_dictionary().find(side);
  }
  own->as_dictionary().set(tick, std::string(message));
}

const Dictionary* ReplayManager::emotes(int side) const {
  const Variant* all = frames_.find(emotes_key());
  if (all == nullptr || !all->is_dictionary()) return nullptr;
  const Variant* own = all->as_dictionary().find(side);
  return own != nullptr && own->is_dictionary() ? &own->as_dictionary() : nullptr;
}

bool ReplayManager::is_finished() const { return frames_.get("finished", false).to_bool(false); }

void ReplayManager::set_finished(bool finished) { frames_.set("finished", finished); }

std::string ReplayManager::end_reason() const {
  const Variant* reason = frames_.find("end_reason");
  // check_replay_frames does not look at this key, so a record from a file may hold another type
  // here; that reads as no reason.
  return reason != nullptr && reason->is_string() ? reason->as_string() : std::string();
}

void ReplayManager::set_end_reason(std::string_view reason) {
  frames_.set("end_reason", std::string(reason));
}

void ReplayManager::clear_end_reason() { frames_.erase("end_reason"); }

// Cutting and undo.

void ReplayManager::cut_replay(std::int64_t last_tick) {
  for (int side : REPLAY_SIDES) {
    Dictionary* actions = side_actions(frames_, side);
    if (actions == nullptr) continue;
    // Walks the list from keys() instead of the map, since erasing from a map while iterating over
    // it would disturb the iteration. With last_tick 40, an action at 40 stays and one at 41 goes.
    for (const Variant& tick : actions->keys()) {
      if (tick.is_int() && tick.as_int() > last_tick) actions->erase(tick);
    }
  }
}

bool ReplayManager::should_trim_final_turn() const {
  const std::string reason = end_reason();
  if (reason == "ko" || reason == "forfeit") return true;
  if (reason == "timeout") return false;
  // Reached with no reason or with one such as "unknown", where the "finished" flag decides.
  return is_finished();
}

std::int64_t ReplayManager::trim_final_turn() {
  if (!should_trim_final_turn()) return 0;
  std::int64_t last = 0;
  // The highest tick over both sides marks the final turn, and a side without actions counts as 0.
  // If side 1 ends at 120 and side 2 at 118, last is 120 and side 2 keeps its action at 118.
  for (int side : REPLAY_SIDES) last = std::max(last, highest_tick(frames_, side).value_or(0));
  // 0 is also the answer for "nothing removed", so a record whose highest tick is 0 is left alone.
  if (last <= 0) return 0;
  for (int side : REPLAY_SIDES) {
    if (Dictionary* actions = side_actions(frames_, side)) actions->erase(last);
  }
  if (Variant* all = frames_.find(emotes_key()); all != nullptr && all->is_dictionary()) {
    for (int side : REPLAY_SIDES) {
      Variant* own = all->as_dictionary().find(side);
      if (own != nullptr && own->is_dictionary()) own->as_dictionary().erase(last);
    }
  }
  // The flag is reset where it exists, but a record without the key is not given one.
  if (frames_.has("finished")) frames_.set("finished", false);
  return last;
}

void ReplayManager::undo(bool cut) {
  // A second call during the rebuild would cut a further turn from the record that is being played
  // through.
  if (resimulating) return;
  // Both ticks are taken before any erase, so that the comparisons below see the record as it was.
  // Index 0 is side 1, hence side - 1 further down.
  std::array<std::optional<std::int64_t>, 2> last{highest_tick(frames_, 1), highest_tick(frames_, 2)};
  std::optional<std::int64_t> highest;
  for (const auto& tick : last) {
    if (tick && (!highest || *tick > *highest)) highest = tick;
  }
  const std::int64_t latest = highest.value_or(0);
  std::int64_t resim_start = latest;
  if (cut) {
    for (int side : REPLAY_SIDES) {
      const std::optional<std::int64_t>& tick = last[static_cast<std::size_t>(side - 1)];
      // A side whose last action lies further back did not act in the last turn.
      if (!tick || *tick < latest - 2) continue;
      // No null test is needed: highest_tick found a tick for this side, so its map exists.
      side_actions(frames_, side)->erase(*tick);
      resim_start = std::min(resim_start, *tick);
    }
  }
  resimulating = true;
  playback = true;
  // If the sides last acted at 100 and 99, both actions go, resim_start becomes 99 and resim_tick
  // 97. If side 2 last acted at 60, it keeps that action and resim_tick is 98. Without a cut, -1
  // asks the match to work out the end itself.
  resim_tick = cut ? resim_start - 2 : -1;
}

// Names and files.

std::string ReplayManager::generate_replay_name() const { return replay_time_stamp(clock_()); }

std::string ReplayManager::generate_mp_replay_name(std::string_view p1, std::string_view p2) const {
  return mp_replay_name(p1, p2, generate_replay_name());
}

engine::Bytes ReplayManager::encode(const Dictionary& match_data) const {
  // The address of mods_ is not null, so the mods list is written even when it is empty.
  return encode_replay_file(make_replay_dictionary(match_data, frames_, version_, chess_timer_state, &mods_));
}

ReplaySaveResult ReplayManager::write(const Dictionary& match_data, std::string_view name,
                                      const fs::path& folder) {
  return write_bytes(encode(match_data), replay_file_stem(name) + std::string(REPLAY_EXTENSION), folder);
}

ReplaySaveResult ReplayManager::save_replay(const Dictionary& match_data, std::string_view name) {
  const ReplayFolders dirs = folders();
  // Opened before the write so that a missing folder is created first.
  open_folder(dirs.root);
  open_folder(dirs.autosave);
  const std::string chosen = name.empty() ? generate_replay_name() : std::string(name);
  ReplaySaveResult result = write(match_data, chosen, dirs.root);
  if (result) engine::log_info(LOG_NAME, "saved replay " + result.file_name);
  return result;
}

// Encodes right away, so actions recorded after this call are not in the result, however late
// write_autosave runs.
EncodedReplay ReplayManager::make_autosave(const Dictionary& match_data, std::string_view name) const {
  const std::string chosen = name.empty() ? generate_replay_name() : std::string(name);
  return {folders().autosave, replay_file_stem(chosen) + std::string(REPLAY_EXTENSION), encode(match_data)};
}

EncodedReplay ReplayManager::make_mp_autosave(const Dictionary& match_data, std::string_view p1,
                                              std::string_view p2) const {
  return make_autosave(match_data, generate_mp_replay_name(p1, p2));
}

ReplaySaveResult ReplayManager::write_autosave(const EncodedReplay& replay) {
  open_folder(replay.folder);
  ReplaySaveResult result = write_bytes(replay.bytes, replay.file_name, replay.folder);
  if (result) engine::log_info(LOG_NAME, "saved replay " + result.file_name);
  return result;
}

EncodedReplay ReplayManager::make_replay_backup(const Dictionary& match_data) const {
  const std::string name = backup_replay_name(match_data, generate_replay_name());
  return {folders().backup, replay_file_stem(name) + std::string(REPLAY_EXTENSION), encode(match_data)};
}

ReplaySaveResult ReplayManager::write_replay_backup(const EncodedReplay& backup) {
  open_folder(backup.folder);
  ReplaySaveResult result = write_bytes(backup.bytes, backup.file_name, backup.folder);
  // Runs after the write so that the new file counts: with 30 backups there, a new name makes 31
  // and the oldest goes. It runs after a failed write too.
  rotate_backups(backup.folder, MAX_BACKUPS);
  return result;
}

Dictionary ReplayManager::load_replays(bool autosave, bool backups) const {
  const ReplayFolders dirs = folders();
  // Only sweeps: listing creates no folder.
  remove_replay_temporaries(dirs.root);
  if (autosave) remove_replay_temporaries(dirs.autosave);
  if (backups) remove_replay_temporaries(dirs.backup);
  return list_replay_files(dirs, autosave, backups);
}

ReplayReadResult ReplayManager::read_replay(const fs::path& path) const { return read_replay_file(path); }

ReplayReadResult ReplayManager::load_replay(const fs::path& path) {
  ReplayReadResult result = read_replay_file(path);
  if (!result) return result;
  // Played with other mods, the recorded actions would drive another match.
  if (engine::Expected<void> mods = check_replay_mods(result->match_data, mods_); !mods)
    return engine::fail(path.string() + ": " + mods.error());
  // Reached once both the file and its mods have passed, so a failure above leaves the record
  // alone. The duplicate keeps the running match's later changes out of the returned frames.
  take_record(result->frames.duplicate());
  return result;
}

}  // namespace sim
