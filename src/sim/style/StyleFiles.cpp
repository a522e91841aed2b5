/*
 * Saves a style record as one file and reads folders of such files back. Saving derives the file
 * name from the style name, encodes the record's dictionary and writes it. Loading runs the other
 * way, through a size cap, the bounded decoder and sanitize_style, and each of these can end it
 * with a reason. Loading whole folders first lists the files, then settles which file holds each
 * style name, sorts those, and only then opens them.
 */
#include "sim/style/StyleFiles.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/MsgPack.h"
#include "engine/Utils.h"

namespace sim {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view LOG_NAME = "Custom";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The style files at the top level of a folder, in file-name order so that the first of two files with
// one style name is the same on every machine.
// without_links: a folder that is not the player's own (a Workshop item's) may not point elsewhere.
std::vector<fs::path> list_style_files(const fs::path& folder, bool without_links = false) {
  std::vector<fs::path> out;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  // A folder that is missing or cannot be opened counts as empty.
  if (error) return out;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.front() == '.' || !name.ends_with(STYLE_EXTENSION)) continue;
    std::error_code type_error;
    if (!entry.is_regular_file(type_error)) continue;
    // is_regular_file follows links, so a link to a file has passed the test above and needs this
    // one of its own.
    if (without_links && entry.is_symlink(type_error)) continue;
    out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  return out;
}

}  // namespace

fs::path custom_folder() {
  const fs::path folder = engine::user_data_dir() / STYLE_FOLDER;
  std::error_code error;
  // A failure goes unreported here; save_style creates its folder again and gives the reason.
  fs::create_directories(folder, error);
  return folder;
}

std::string style_file_stem(std::string_view style_name) {
  std::string stem = engine::Utils::filter_filename(style_name);
  for (char& c : stem) {
    // char may be signed: without the cast, the bytes of a UTF-8 letter (0x80 and up) would
    // compare below 0x20 and turn into "_".
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '_';
  }
  // ".", ".." and hidden names: a leading dot never survives.
  for (char& c : stem) {
    // Stops at the first other character, so "..a.b" becomes "__a.b" and inner dots stay.
    if (c != '.') break;
    c = '_';
  }
  if (stem.size() > MAX_STYLE_NAME_BYTES) {
    // stem[end] is the first byte to be cut off; while it continues a UTF-8 character the cut
    // moves back, so that character goes as a whole.
    std::size_t end = MAX_STYLE_NAME_BYTES;
    while (end > 0 && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80) --end;
    stem.resize(end);
  }
  // The trimmed copy serves only this test: spaces around a name that has other characters stay in
  // the stem.
  if (trimmed(stem).empty()) return std::string(UNTITLED_STYLE_NAME);
  return stem;
}

fs::path style_file_path(const fs::path& folder, std::string_view style_name) {
  return folder / (style_file_stem(style_name) + std::string(STYLE_EXTENSION));
}

engine::Expected<fs::path> save_style(const StyleRecord& record, const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return engine::fail("cannot create " + folder.string() + ": " + error.message());
  const fs::path path = style_file_path(folder, record.style_name);
  const engine::Bytes bytes = engine::encode_msgpack(style_to_variant(record));
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The temporary file lies beside the target because a rename cannot cross file systems.
  if (engine::FileResult written = engine::write_file_atomic(path, content, engine::temp_beside(path)); !written) {
    return engine::fail(written.error());
  }
  return path;
}

StyleResult load_style_file(const fs::path& path) {
  const std::optional<std::string> content = engine::read_file(path, MAX_STYLE_BYTES);
  if (!content) return engine::fail(path.filename().string() + ": cannot be read or is too large");
  engine::DecodeLimits limits;
  limits.max_bytes = MAX_STYLE_BYTES;
  limits.max_depth = MAX_STYLE_DEPTH;
  // One text may be as long as the whole file here; sanitize_style later cuts the names and ids it
  // reads to their own limits.
  limits.max_string_bytes = MAX_STYLE_BYTES;
  const engine::DecodeResult decoded = engine::decode_msgpack(
      {reinterpret_cast<const std::uint8_t*>(content->data()), content->size()}, limits);
  if (!decoded) return engine::fail(path.filename().string() + ": " + decoded.error());
  StyleResult record = sanitize_style(*decoded);
  if (!record) return engine::fail(path.filename().string() + ": " + record.error());
  return record;
}

std::string get_style_name(const fs::path& path) {
  std::string name = path.filename().string();
  if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return trimmed(name);
}

LoadedStyles load_all_styles(const fs::path& folder, const std::vector<fs::path>& workshop_folders) {
  std::error_code error;
  fs::create_directories(folder, error);
  std::vector<fs::path> listed;
  for (const fs::path& item : workshop_folders) {
    if (item.empty()) continue;
    for (fs::path& path : list_style_files(item, true)) listed.push_back(std::move(path));
  }
  for (fs::path& path : list_style_files(folder)) listed.push_back(std::move(path));
  std::vector<fs::path> paths;
  std::vector<std::string> seen;
  for (fs::path& path : listed) {
    std::string name = get_style_name(path);
    // The file name alone decides, before anything is opened: "Fire.style" and "Fire.v2.style"
    // both give "Fire", and the one listed first stays.
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(std::move(name));
    paths.push_back(std::move(path));
  }
  std::stable_sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
    // Compared byte by byte, which puts "Zap" before "ace".
    return get_style_name(a) < get_style_name(b);
  });
  LoadedStyles out;
  for (fs::path& path : paths) {
    StyleResult record = load_style_file(path);
    if (!record) {
      engine::log_warning(LOG_NAME, "skipped " + record.error());
      continue;
    }
    // Both lists grow only here, after a successful load, which keeps entry i of one matched to
    // entry i of the other.
    out.records.push_back(std::move(*record));
    out.paths.push_back(std::move(path));
  }
  return out;
}

}  // namespace sim
