#include "sim/replay/ReplayNames.h"

#include <ctime>

#include "engine/Utils.h"

namespace sim {

using engine::Dictionary;
using engine::Variant;

LocalDateTime local_date_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string replay_time_stamp(const LocalDateTime& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + "-" +
         std::to_string(t.hour) + "-" + std::to_string(t.minute) + "-" + std::to_string(t.second);
}

std::string replay_file_stem(std::string_view name) {
  std::string stem = engine::Utils::filter_filename(name);
  // The file system stops reading a name at NUL, so a name holding one would land in another file.
  for (char& c : stem) {
    if (c == '\0') c = '_';
  }
  return stem;
}

std::string mp_replay_name(std::string_view p1, std::string_view p2, std::string_view stamp) {
  std::string name(p1);
  name += "_v_";
  name += p2;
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
  return name + mp_replay_name(replay_file_stem(player_name(users, "p1")),
                               replay_file_stem(player_name(users, "p2")), stamp);
}

}  // namespace sim
