/*
 * Turns match data and a frames record into one MessagePack dictionary and back, and looks after
 * the folders that hold the files. Saving builds the dictionary, encodes it and writes the bytes;
 * reading tests the size, loads the bytes, and has parse_replay validate them and split them into
 * match_data and frames. Both directions drop the match-only keys and supply an empty "mod_data",
 * so either end can rely on that shape. The functions share no state, and listing and rotation use
 * the same name filter.
 */
#include "sim/replay/ReplayFile.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <vector>

#include "engine/Log.h"
#include "engine/Utils.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayMods.h"
#include "sim/replay/ReplayNames.h"
#include "sim/style/SelectedStyles.h"

namespace sim {

namespace fs = std::filesystem;
using engine::Dictionary;
using engine::Variant;

namespace {

// Match-only flags: a file that kept them would start as a spectated match or a challenge.
constexpr const char* MATCH_ONLY_KEYS[] = {"spectating", "replay", "replay_challenge"};

bool is_replay_file(const fs::directory_entry& entry) {
  // With an error code, an entry that vanishes between the listing and this test counts as no
  // replay instead of throwing.
  std::error_code ec;
  // Only a name that ends in the extension: the temporary of an interrupted write ("x.replay.123.tmp")
  // or a user folder whose path holds ".replay" must not turn into entries.
  return entry.is_regular_file(ec) && entry.path().filename().string().ends_with(REPLAY_EXTENSION);
}

// The replay files directly in a folder, by name: the file system's own order differs between machines.
std::vector<fs::path> replay_files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  const fs::directory_iterator end;
  // A folder that cannot be opened gives an empty list, and an error while advancing ends the loop
  // with the files found so far. increment(ec) stands here because ++ would throw.
  for (; !ec && it != end; it.increment(ec)) {
    if (is_replay_file(*it)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

ReplayReadResult read_error(const std::string& source, std::string_view reason) {
  ReplayReadResult result = engine::fail(source + ": " + std::string(reason));
  return result;
}

ReplayReadResult read_error(const fs::path& path, std::string_view reason) {
  return read_error(path.string(), reason);
}

}  // namespace

Dictionary make_replay_dictionary(const Dictionary& match_data, const Dictionary& frames,
                                  std::string_view version,
                                  const std::optional<Dictionary>& chess_timer_state,
                                  const engine::Array* mods) {
  Dictionary replay = match_data.duplicate();
  // replay is a duplicate by now, so the caller's match_data keeps these flags.
  for (const char* key : MATCH_ONLY_KEYS) replay.erase(key);
  replay.set("frames", frames.duplicate());
  replay.set("version", std::string(version));
  if (chess_timer_state) replay.set("chess_timer_state", chess_timer_state->duplicate());
  if (!replay.has("mod_data")) replay.set("mod_data", Dictionary());
  // A list given here replaces one that match_data already carried; with a null pointer, whatever
  // match_data held under that key stays.
  if (mods) replay.set(std::string(MATCH_MODS_KEY), mods->duplicate(true));
  return replay;
}

engine::FileResult write_replay_file(const fs::path& path, const Dictionary& replay) {
  return write_replay_file(path, encode_replay_file(replay));
}

engine::Bytes encode_replay_file(const Dictionary& replay) { return engine::encode_msgpack(Variant(replay)); }

engine::FileResult write_replay_file(const fs::path& path, const engine::Bytes& bytes) {
  // The view carries an explicit length because MessagePack may contain zero bytes, which would
  // end a plain C string early.
  return engine::write_file_atomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

ReplayReadResult read_replay_file(const fs::path& path, const engine::DecodeLimits& limits) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return read_error(path, "cannot open the file");
  const auto size = fs::file_size(path, ec);
  if (ec) return read_error(path, "cannot open the file");
  // Tested before reading so that a huge file is not loaded first. read_file gets the same limit,
  // since the file can grow between the two calls.
  if (size > limits.max_bytes) return read_error(path, "the file is too large to be a replay");
  const std::optional<std::string> content = engine::read_file(path, limits.max_bytes);
  if (!content) return read_error(path, "cannot read the file");
  // The span only views content, which stays alive until parse_replay returns.
  return parse_replay(std::span(reinterpret_cast<const std::uint8_t*>(content->data()), content->size()),
                      path.string(), limits);
}

ReplayReadResult parse_replay(std::span<const std::uint8_t> bytes, const std::string& source,
                              const engine::DecodeLimits& limits) {
  const engine::DecodeResult decoded = engine::decode_msgpack(bytes, limits);
  if (!decoded) return read_error(source, "cannot decode the file: " + decoded.error());
  if (!decoded->is_dictionary()) return read_error(source, "not a replay: the file holds no dictionary");

  Dictionary replay = decoded->as_dictionary();
  const Variant* frames = replay.find("frames");
  if (frames == nullptr) return read_error(source, "not a replay: the file has no frames record");
  // This check must pass before as_dictionary is called on the frames below, as it refuses a value
  // of another type.
  if (const engine::Expected<void> checked = check_replay_frames(*frames); !checked) {
    return read_error(source, "not a replay: " + checked.error());
  }

  ReplayContents result;
  // frames points into replay, so its dictionary is taken over before the erase, after which the
  // pointer is no longer valid.
  result.frames = frames->as_dictionary();
  replay.erase("frames");
  // Repeated on reading because the file need not come from make_replay_dictionary.
  for (const char* key : MATCH_ONLY_KEYS) replay.erase(key);
  if (!replay.has("mod_data")) replay.set("mod_data", Dictionary());
  engine::Utils::normalize_timer_settings(replay);
  // Styles in a replay come from whoever made the file: checked before anything shows them.
  check_record_styles(replay, "ReplayManager");
  result.match_data = std::move(replay);
  return result;
}

void rotate_backups(const fs::path& folder, std::size_t keep) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  struct Backup {
    fs::file_time_type modified;
    fs::path path;
  };
  std::vector<Backup> backups;
  for (fs::path& path : replay_files_in(folder)) {
    const fs::file_time_type modified = fs::last_write_time(path, ec);
    // A file whose time cannot be read counts as the oldest and is among the first to go.
    backups.push_back({ec ? fs::file_time_type::min() : modified, std::move(path)});
  }
  // The loop bound below is an unsigned subtraction: with 5 files and keep 30 it would wrap to a
  // huge number. With 33 files and keep 30, indices 0 to 2 are deleted.
  if (backups.size() <= keep) return;
  std::sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) {
    return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
  });
  for (std::size_t i = 0; i < backups.size() - keep; ++i) {
    // remove also returns false, without an error, when the file is already gone; that case is not
    // logged.
    if (!fs::remove(backups[i].path, ec) && ec) {
      engine::log_warning("ReplayManager",
                          "cannot delete old backup " + backups[i].path.string() + ": " + ec.message());
    }
  }
}

Dictionary list_replay_files(const ReplayFolders& folders, bool autosave, bool backups) {
  std::error_code ec;
  for (const fs::path* folder : {&folders.root, &folders.autosave, &folders.backup}) {
    fs::create_directories(*folder, ec);
  }
  Dictionary entries;
  auto add_folder = [&](const fs::path& folder) {
    for (const fs::path& path : replay_files_in(folder)) {
      // The key is the stem, so "duel.replay" in both the root and the backup folder gives one
      // entry "duel", which holds the backup's path when backups are asked for.
      entries.set(path.stem().string(),
                  Dictionary{{"path", path.string()}, {"modified", modified_seconds(path)}});
    }
  };
  add_folder(folders.root);
  if (autosave) add_folder(folders.autosave);
  if (backups) add_folder(folders.backup);
  return entries;
}

std::int64_t modified_seconds(const fs::path& path) {
  std::error_code ec;
  const fs::file_time_type modified = fs::last_write_time(path, ec);
  if (ec) return 0;
  // The epoch of the file clock depends on the platform, so the time is moved to the system clock
  // before seconds are counted. The cast drops the fraction.
  const auto system_time = std::chrono::file_clock::to_sys(modified);
  return std::chrono::duration_cast<std::chrono::seconds>(system_time.time_since_epoch()).count();
}

}  // namespace sim
