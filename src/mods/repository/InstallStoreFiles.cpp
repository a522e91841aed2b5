// How the install store reads and writes its files: each is written whole through a temporary and a
// rename; one that does not read as an object (unreadable, too large, too deep, no JSON) reads as
// empty and is moved aside to "<name>.damaged" before anything overwrites it.

#include <optional>
#include <string_view>

#include "engine/Files.h"
#include "mods/repository/InstallStore.h"
#include "mods/repository/InstallStoreHelpers.h"

namespace mods::repository {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace install_helpers;

namespace {

// Far above any real list; a larger file is not read at all.
constexpr std::size_t MAX_DB_BYTES = 32u << 20;

// Our files nest a few levels; copying or writing a value nested a million levels deep recurses that
// deep and ends the program, so such a file counts as damaged before it is parsed.
constexpr int MAX_DB_DEPTH = 64;

bool shallow(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_DB_DEPTH) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// The file's object, or nothing when it is unreadable, too large, too deep, no JSON or no object.
std::optional<json> read_object(const fs::path& path) {
  const auto text = engine::read_file(path, MAX_DB_BYTES);
  if (!text || !shallow(*text)) return std::nullopt;
  json parsed = json::parse(*text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace

json InstallStore::load(const char* name) const { return read_object(user(name)).value_or(json::object()); }

void InstallStore::keep_aside_if_damaged(const char* name) const {
  const fs::path path = user(name);
  std::error_code ec;
  // A file that does not read as an object is kept aside: what it held may still be recovered.
  if (fs::exists(path, ec) && !read_object(path)) {
    fs::rename(path, path.string() + ".damaged", ec);
    warn(path.string() + " was damaged; kept as " + path.filename().string() + ".damaged");
  }
}

void InstallStore::keep_damaged_files() const {
  for (const char* name : {DB_PATH, MODIO_PENDING_DB, INSTALLED_DB}) keep_aside_if_damaged(name);
}

void InstallStore::save_without(const char* name, const json& kept, const std::vector<std::string>& dropped) {
  if (!dropped.empty()) {
    // The entries dropped for their shape may still be recovered from the original.
    const fs::path path = user(name);
    std::error_code ec;
    fs::copy_file(path, path.string() + ".damaged", fs::copy_options::overwrite_existing, ec);
    std::string keys;
    constexpr std::size_t SHOWN_KEYS = 10;
    for (std::size_t i = 0; i < dropped.size() && i < SHOWN_KEYS; ++i)
      keys += (i ? ", \"" : "\"") + shown(dropped[i].substr(0, 40)) + "\"";
    if (dropped.size() > SHOWN_KEYS) keys += " and " + std::to_string(dropped.size() - SHOWN_KEYS) + " more";
    warn(path.string() + ": dropped " + std::to_string(dropped.size()) + " malformed entr" +
         (dropped.size() == 1 ? "y " : "ies ") + keys +
         (ec ? "; the original could not be kept" : "; the original is kept as " + path.filename().string() + ".damaged"));
  }
  save(name, kept);
}

void InstallStore::save(const char* name, const json& value) {
  const fs::path path = user(name);
  keep_aside_if_damaged(name);
  if (auto written = engine::write_file_atomic(path, value.dump(2)); !written) warn("could not write " + path.string());
}

}  // namespace mods::repository
