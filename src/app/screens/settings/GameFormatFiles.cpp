/*
 * Saves match formats as JSON files and reads them back. Saving passes the name through
 * format_file_name(), which is the gate to the folder, and writes the cleaned name into the file
 * as well. Loading first collects the matching files, then sorts them, then checks them one by
 * one; a file with bad content is moved aside by keep_damaged() and the rest still load. Both
 * directions start with make_formats_folder(), and problems are logged instead of ending the run.
 */
#include "app/screens/settings/GameFormatFiles.h"

#include <algorithm>
#include <system_error>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Utils.h"

namespace app {

namespace {

// A fixed set of characters, so trimming does not depend on the locale as std::isspace() does.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// A damaged format goes aside as "<file>.bad" (or ".bad.N" beside earlier ones), so the default written
// in its place loses nothing of it, and the next listing does not find it to say so again.
void keep_damaged(const std::filesystem::path& path, const std::string& reason) {
  const engine::Expected<std::filesystem::path> kept = engine::set_aside(path, ".bad");
  if (!kept) {
    engine::log_warning(GameFormatFiles::LOG, "skipped " + path.filename().string() + ": " + reason +
                                                  " (cannot move it aside: " + kept.error() + ")");
    return;
  }
  engine::log_warning(GameFormatFiles::LOG, "skipped " + path.filename().string() + ": " + reason +
                                                "; kept it as " + kept->filename().string());
}

}  // namespace

GameFormatFiles::GameFormatFiles(std::filesystem::path user_dir) : user_dir_(std::move(user_dir)) {}

bool GameFormatFiles::make_formats_folder() const {
  // The error_code overloads report failure through ec instead of throwing. create_directory()
  // makes one level, so the user folder must already exist.
  std::error_code ec;
  if (std::filesystem::is_directory(folder(), ec)) return true;
  std::filesystem::create_directory(folder(), ec);
  if (ec) engine::log_warning(LOG, "cannot create " + folder().string() + ": " + ec.message());
  return !ec;
}

engine::Expected<std::string> GameFormatFiles::format_file_name(std::string_view name) {
  std::string_view text = trimmed(name);
  // Replaced before filtering, so a blank name takes the same path as a typed one.
  if (text.empty()) text = UNNAMED;
  const std::string filtered = engine::Utils::filter_filename(text);
  // A dot in front would hide the file from the listing (and "." or ".." name folders).
  if (filtered.front() == '.') return engine::fail("a format name may not start with a dot");
  if (std::any_of(filtered.begin(), filtered.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    return engine::fail("a format name may not hold control characters");
  }
  // Counts bytes, not letters, and without the 11-byte extension, so the longest file name that
  // passes has 211 bytes.
  if (filtered.size() > MAX_NAME_BYTES) return engine::fail("the format name is too long");
  return filtered;
}

engine::Expected<std::string> GameFormatFiles::save_format(const engine::Dictionary& format,
                                                           std::string_view name) const {
  engine::Expected<std::string> file_name = format_file_name(name);
  if (!file_name) {
    engine::log_warning(LOG, "format not saved: " + file_name.error());
    return file_name;
  }
  if (!make_formats_folder()) return engine::fail("cannot create the formats folder");
  // The caller's format stays as it is; the name goes into the copy. With "  Duel " both the file,
  // "Duel.gameformat", and its "format_name" carry the trimmed name.
  engine::Dictionary copy = format.duplicate(true);
  copy.set("format_name", *file_name);
  const std::filesystem::path path = folder() / (*file_name + EXTENSION);
  const engine::FileResult written =
      engine::write_file_atomic(path, engine::to_json_text(engine::Variant(copy), 2));
  if (!written) {
    engine::log_warning(LOG, "cannot save " + path.string() + ": " + written.error());
    return engine::fail(written.error());
  }
  return file_name;
}

std::vector<engine::Dictionary> GameFormatFiles::load_all_formats() const {
  std::vector<engine::Dictionary> formats;
  if (!make_formats_folder()) return formats;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // increment(ec) does not throw; an error ends the loop, and the files found so far are still
  // loaded.
  for (std::filesystem::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file_name = it->path().filename().string();
    const std::string_view ext = EXTENSION;
    // The length test comes first because the subtraction below it would wrap around for a shorter
    // name. Files set aside, such as "Duel.gameformat.bad", fail the ending test.
    if (file_name.empty() || file_name.front() == '.' || file_name.size() <= ext.size() ||
        file_name.compare(file_name.size() - ext.size(), ext.size(), ext) != 0) {
      continue;
    }
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    files.push_back(it->path());
  }
  // Sorting a finished list also means that keep_damaged() renames files after the folder walk is
  // over, not under the iterator.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& path : files) {
    std::error_code size_ec;
    // On failure file_size() returns the largest possible value, so size_ec is tested too;
    // otherwise a file whose size cannot be read would be moved aside as too large.
    if (std::filesystem::file_size(path, size_ec) > MAX_FILE_BYTES && !size_ec) {
      keep_damaged(path, "too large");
      continue;
    }
    const std::optional<std::string> text = engine::read_file(path, MAX_FILE_BYTES);
    // An unreadable file stays in place, since its content is not known to be damaged, and is
    // tried again at the next load.
    if (!text) {
      engine::log_warning(LOG, "skipped " + path.filename().string() + ": unreadable");
      continue;
    }
    const engine::JsonResult value = engine::parse_json(*text, MAX_FILE_BYTES, 8);
    if (!value) {
      keep_damaged(path, value.error());
      continue;
    }
    // The type is tested before as_dictionary(), so a file holding a list or a number ends up with
    // a null name and is set aside below.
    const engine::Variant* name =
        value->is_dictionary() ? value->as_dictionary().find("format_name") : nullptr;
    if (!name || !name->is_string()) {
      keep_damaged(path, "no format with a \"format_name\" text");
      continue;
    }
    // The name inside the file counts and is not compared with the file name, so a renamed file
    // keeps its old format name.
    formats.push_back(value->as_dictionary());
  }
  return formats;
}

}  // namespace app
