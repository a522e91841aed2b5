/*
 * Small building blocks for handling stored names, JSON values and paths that may be malformed.
 * The JSON reads answer with an empty value instead of throwing, and the file steps take error
 * codes, so a caller learns of failure only from a returned bool or not at all. They share no
 * state.
 */
#include "mods/repository/InstallStoreHelpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <iterator>

#include "engine/Log.h"

namespace mods::repository::install_helpers {

namespace fs = std::filesystem;
using nlohmann::json;

void warn(const std::string& text) { engine::log_warning("WorkshopStore", text); }

std::string shown(const std::string& path) { return path.size() <= 300 ? path : path.substr(0, 300) + "..."; }

std::string text_of(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool is_whole(const json& value) { return value.is_number_integer() || value.is_number_unsigned(); }

bool ends_with_zip(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  // The cast keeps bytes above 127 from reaching tolower as negative numbers, which it does not
  // accept.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".zip";
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string cut_characters(const std::string& text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes look like 10xxxxxx, so this counts only the first byte of each
    // character. For "aéb" and count 2 the third character starts at byte 3, and the three bytes
    // before it are returned.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == count) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

bool below(const fs::path& base, const fs::path& path) {
  if (base.empty() || path.empty()) return false;
  std::error_code ec;
  const fs::path b = fs::weakly_canonical(fs::absolute(base, ec), ec);
  if (ec) return false;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  auto bi = b.begin();
  auto pi = p.begin();
  // Comparing whole components keeps "/mods2/a" from passing as below "/mods", which a plain text
  // prefix would allow.
  for (; bi != b.end(); ++bi, ++pi) {
    if (bi->empty() && std::next(bi) == b.end()) break;  // a trailing separator
    if (pi == p.end() || *bi != *pi) return false;
  }
  // Something must remain after the base, so the base itself is not below itself.
  for (; pi != p.end(); ++pi) {
    if (!pi->empty()) return true;
  }
  return false;
}

void delete_dir(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void remove_file(const fs::path& path) {
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(path, ec))) fs::remove(path, ec);
}

bool copy_through_temp(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return false;
  fs::create_directories(target.parent_path(), ec);
  const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".new");
  fs::remove(temp, ec);
  if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(temp, ec);
    return false;
  }
  // The data is flushed before the rename, so the target name is not switched to contents that a
  // crash could still lose.
  const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced || ::rename(temp.c_str(), target.c_str()) != 0) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace mods::repository::install_helpers
