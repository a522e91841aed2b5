#pragma once
// Names of replay files. Every name ends up as a file name inside one of the replay folders, and parts
// of it come from players and peers, so replay_file_stem replaces whatever could change the path.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/Variant.h"

namespace sim {

inline constexpr std::string_view REPLAY_EXTENSION = ".replay";
inline constexpr std::string_view BACKUP_PREFIX = "backup_";

struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The machine's local date and time, to the second.
LocalDateTime local_date_time_now();

// Year, month, day, hour, minute and second as plain decimals joined by "-": "2026-3-7-9-5-12".
std::string replay_time_stamp(const LocalDateTime& time);

// A file name may hold 255 bytes; the stem leaves room for ".replay" and for the ".<pid>.tmp" of the
// temporary it is first written to, so a long name is shortened rather than failing the write.
inline constexpr std::size_t MAX_REPLAY_STEM_BYTES = 200;
// Each player's part of an autosave or backup name, so that the time stamp after them survives.
inline constexpr std::size_t MAX_PLAYER_NAME_BYTES = 80;

// The name with each of the characters < > : / \ | ? * ", NUL and the other control characters
// replaced by "_": safe inside a file name, though not alone as one (see replay_file_stem).
std::string replay_name_part(std::string_view name);

// The name with each of the characters < > : / \ | ? * ", NUL and the other control characters
// replaced by "_", leading dots too (they would make a hidden file, or name "." and ".."), cut to
// MAX_REPLAY_STEM_BYTES without splitting a character; "_" for an empty name. The result never names a
// path outside the folder it is joined to.
std::string replay_file_stem(std::string_view name);

// The text cut to at most max_bytes, without splitting a UTF-8 sequence.
std::string shorten_utf8(std::string_view text, std::size_t max_bytes);

// "<p1>_v_<p2>_<stamp>", each name cut to MAX_PLAYER_NAME_BYTES, otherwise unfiltered (the save
// filters the whole name).
std::string mp_replay_name(std::string_view p1, std::string_view p2, std::string_view stamp);

// "backup_<p1>_v_<p2>_<stamp>" with the names "p1" and "p2" of match_data's "user_data" (filtered, each
// defaulting to "p1" or "p2"); "backup_<stamp>" when match_data has no "user_data" dictionary.
std::string backup_replay_name(const engine::Dictionary& match_data, std::string_view stamp);

// The temporary an atomic write of path goes through: "<path>.<pid>.tmp", as write_file_atomic names it.
std::filesystem::path replay_temporary_path(const std::filesystem::path& path, long pid);

// Removes the temporaries that an interrupted write left in the folder ("<stem>.replay.<pid>.tmp"),
// except this process's own, which may be a write in progress, and those written in the last
// minute, which another running process may still be renaming. Returns how many were removed.
std::size_t remove_replay_temporaries(const std::filesystem::path& folder);

}  // namespace sim
