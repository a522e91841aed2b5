/*
 * Builds file names for replays and clears away temporaries left by interrupted writes. Names are
 * put together from player names and a time stamp, and replay_file_stem then makes any such text
 * fit to be a file name. replay_temporary_path and temporary_writer are two sides of one naming
 * scheme: a change to the form of the temporary name has to be made in both, or the clean-up no
 * longer recognises the files.
 */
#include "sim/replay/ReplayNames.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

#include "engine/Log.h"
#include "engine/Utils.h"

namespace sim {

using engine::Dictionary;
using engine::Variant;
namespace fs = std::filesystem;

LocalDateTime local_date_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Fields are not padded with zeros, so stamps do not sort by time as text: "2026-10-1-..." comes
// before "2026-3-7-...".
std::string replay_time_stamp(const LocalDateTime& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + "-" +
         std::to_string(t.hour) + "-" + std::to_string(t.minute) + "-" + std::to_string(t.second);
}

std::string shorten_utf8(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // text[end] is the first byte left out, and it exists because the text is longer than max_bytes.
  // For "aé" (61 C3 A9) cut to 2 bytes, text[2] is a continuation byte, so end moves back to 1 and
  // "a" remains.
  std::size_t end = max_bytes;
  // Back off over continuation bytes (10xxxxxx) to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

std::string replay_name_part(std::string_view name) {
  std::string part = engine::Utils::filter_filename(name);
  // The file system stops reading a name at NUL, so a name holding one would land in another file;
  // a newline or another control character makes a name no one can type or list safely.
  for (char& c : part) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '_';
  }
  return part;
}

std::string replay_file_stem(std::string_view name) {
  std::string stem = replay_name_part(name);
  // Only the leading run of dots is replaced: "..a.b" becomes "__a.b".
  for (char& c : stem) {
    if (c != '.') break;
    c = '_';
  }
  stem = shorten_utf8(stem, MAX_REPLAY_STEM_BYTES);
  return stem.empty() ? std::string("_") : stem;
}

// Two full names and the separators take 80 + 3 + 80 + 1 = 164 bytes. With "backup_" (7) and the
// longest stamp of a four-digit year (19) that is 190, within MAX_REPLAY_STEM_BYTES.
std::string mp_replay_name(std::string_view p1, std::string_view p2, std::string_view stamp) {
  std::string name = shorten_utf8(p1, MAX_PLAYER_NAME_BYTES);
  name += "_v_";
  name += shorten_utf8(p2, MAX_PLAYER_NAME_BYTES);
  name += "_";
  name += stamp;
  return name;
}

namespace {

std::string player_name(const Dictionary& user_data, const char* key) {
  const Variant* name = user_data.find(key);
  return name != nullptr && name->is_string() ? name->as_string() : std::string(key);
}

}  // namespace

std::string backup_replay_name(const Dictionary& match_data, std::string_view stamp) {
  std::string name(BACKUP_PREFIX);
  const Variant* user_data = match_data.find("user_data");
  if (user_data == nullptr || !user_data->is_dictionary()) return name + std::string(stamp);
  const Dictionary& users = user_data->as_dictionary();
  return name + mp_replay_name(replay_name_part(player_name(users, "p1")),
                               replay_name_part(player_name(users, "p2")), stamp);
}

fs::path replay_temporary_path(const fs::path& path, long pid) {
  return fs::path(path.string() + "." + std::to_string(pid) + ".tmp");
}

namespace {

// The writer's process id when the file name is a replay's temporary, "<stem>.replay.<pid>.tmp".
std::optional<long> temporary_writer(const std::string& file_name) {
  constexpr std::string_view TMP = ".tmp";
  std::string_view name(file_name);
  if (!name.ends_with(TMP)) return std::nullopt;
  name.remove_suffix(TMP.size());
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view digits = name.substr(dot + 1);
  // Both length checks protect std::stol below, which throws on empty or out-of-range text; a
  // 64-bit long holds any 10 digits.
  if (digits.empty() || digits.size() > 10 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  if (!name.substr(0, dot).ends_with(REPLAY_EXTENSION)) return std::nullopt;
  return std::stol(std::string(digits));
}

}  // namespace

std::size_t remove_replay_temporaries(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return 0;
  const long own = static_cast<long>(::getpid());
  const fs::file_time_type fresh = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  // Paths are collected first and removed afterwards, since it is unspecified whether a directory
  // iterator still sees entries changed during the walk.
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::optional<long> writer = temporary_writer(it->path().filename().string());
    if (!writer || *writer == own) continue;
    const fs::file_time_type written = fs::last_write_time(it->path(), ec);
    // A file whose time cannot be read, perhaps because its writer has just renamed it, is left
    // alone.
    if (ec || written > fresh) continue;
    stale.push_back(it->path());
  }
  std::size_t removed = 0;
  for (const fs::path& path : stale) {
    // remove returns false without an error when the file is already gone; that is neither counted
    // nor logged.
    if (fs::remove(path, ec)) {
      ++removed;
    } else if (ec) {
      engine::log_warning("ReplayManager", "cannot remove " + path.string() + ": " + ec.message());
    }
  }
  return removed;
}

}  // namespace sim
