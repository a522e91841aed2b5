#pragma once
// Names of replay files. Every name ends up as a file name inside one of the replay folders, and parts
// of it come from players and peers, so replay_file_stem replaces whatever could change the path.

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

// The name with each of the characters < > : / \ | ? * " and NUL replaced by "_". The result never
// names a path outside the folder it is joined to.
std::string replay_file_stem(std::string_view name);

// "<p1>_v_<p2>_<stamp>", unfiltered (the save filters the whole name).
std::string mp_replay_name(std::string_view p1, std::string_view p2, std::string_view stamp);

// "backup_<p1>_v_<p2>_<stamp>" with the names "p1" and "p2" of match_data's "user_data" (filtered, each
// defaulting to "p1" or "p2"); "backup_<stamp>" when match_data has no "user_data" dictionary.
std::string backup_replay_name(const engine::Dictionary& match_data, std::string_view stamp);

}  // namespace sim
