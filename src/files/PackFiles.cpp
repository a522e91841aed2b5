// Pack files: the stream format written and read, the legacy single-value format only read. Entry
// content is streamed in pieces; every length a pack declares is checked against the limits and what is
// left of the file before anything is read or allocated for it.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <system_error>

#include "engine/MsgPack.h"
#include "files/FileManager.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// Fills a pattern that must hold both "%.1f" and "%s", since a missing one makes replace throw.
// The text goes in last, so a file name that itself contains "%.1f" is shown as it is and not
// taken for the number's place.
std::string format(const char* pattern, double value, const std::string& text) {
  // With a point whatever the locale, as every number the game writes.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  std::string out(pattern);
  out.replace(out.find("%.1f"), 4, std::string(buffer, written.ptr));
  out.replace(out.find("%s"), 2, text);
  return out;
}

// Units of 1024 * 1024 bytes, so 629145600 bytes come out as 600.0.
double megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// A stored name as it may be shown: control characters would rewrite a console line.
std::string printable(std::string_view raw) {
  std::string out;
  for (char c : raw) {
    // A plain char may be signed, which would make the bytes of non-ASCII UTF-8 characters
    // negative and turn them into '?'. As unsigned they are 128 or more and pass through
    // unchanged.
    const auto code = static_cast<unsigned char>(c);
    out.push_back(code < 32 || code == 127 ? '?' : c);
  }
  return out;
}

// The form in which extensions are compared with the registered ones: "Song.TXT" gives ".txt". A
// name without an extension, including one such as ".profile", gives "." and not empty text, which
// copy_file_to_directory relies on. Only ASCII letters are folded, so the locale plays no part.
std::string lower_extension(const fs::path& name) {
  std::string ext = name.has_extension() ? name.extension().string() : ".";
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

// Moves exactly `count` bytes through the caller's buffer, which must not be empty. False means
// either that the source ended early or that the target failed; read_pack tells the two apart by
// the state of the output stream. A count of 0 succeeds without touching either stream.
bool copy_bytes(std::istream& in, std::ostream& out, std::uint64_t count, std::vector<char>& buffer) {
  while (count > 0) {
    const auto piece = static_cast<std::streamsize>(std::min<std::uint64_t>(count, buffer.size()));
    in.read(buffer.data(), piece);
    const std::streamsize got = in.gcount();
    if (got <= 0) return false;
    out.write(buffer.data(), got);
    if (!out) return false;
    count -= static_cast<std::uint64_t>(got);
  }
  return true;
}

// Reads an unsigned number stored lowest byte first, whatever the byte order of the machine. The
// bytes are taken from the last to the first: 01 02 00 00 gives 0x0201, which is 513. On a short
// read `value` keeps what it had.
template <class T>
bool read_le(std::istream& in, T& value) {
  unsigned char bytes[sizeof(T)];
  in.read(reinterpret_cast<char*>(bytes), sizeof(T));
  if (in.gcount() != static_cast<std::streamsize>(sizeof(T))) return false;
  value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>((value << 8) | bytes[i]);
  return true;
}

// The counterpart of read_le: the lowest byte goes out first, so 513 as 32 bits is written as 01
// 02 00 00. Errors stay in the stream's state for the caller to check.
template <class T>
void write_le(std::ostream& out, T value) {
  unsigned char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  out.write(reinterpret_cast<const char*>(bytes), sizeof(T));
}

}  // namespace

// A cheap guess from the first 64 KiB, not a validation; read_pack does that. The magic may stand
// anywhere before the first zero byte, because a legacy pack carries the same text as its "type"
// value rather than at the very start.
bool FileManager::_is_qvrpack(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string head(PACK_SNIFF_BYTES, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (head.empty()) return false;
  // Without a zero byte find returns npos, the largest size, so min keeps the whole head. A stream
  // pack of 3 entries is cut to the magic and the byte 03, as the rest of its count is zero bytes.
  head.resize(std::min(head.size(), head.find('\0')));
  return head.find(PACK_MAGIC) != std::string::npos;
}

// Works in two passes: the first checks each source and records its size, the second writes the
// pack from those records. One bad entry refuses the whole export, and this happens before a
// temporary file exists, so the early returns have nothing to tidy up.
bool FileManager::export_pack(const std::vector<ExportEntry>& entries, const fs::path& destination_dir,
                              const std::string& package_name) {
  if (entries.empty()) {
    say("Failed to export, no files given");
    return false;
  }
  std::error_code ec;
  fs::create_directories(destination_dir, ec);
  // The folder's presence decides, not the error code of the creation.
  if (!fs::is_directory(destination_dir)) {
    say("Failed to export, couldn't create dir: " + destination_dir.string());
    return false;
  }
  struct Recorded {
    fs::path path;
    std::string name;
    std::string category;
    std::uint64_t size;
  };
  std::vector<Recorded> recorded;
  std::uint64_t total = 0;
  for (const ExportEntry& entry : entries) {
    if (entry.path.empty() || !fs::is_regular_file(entry.path, ec)) {
      say("Failed to export, file does not exist: " + entry.path.string());
      return false;
    }
    if (!std::ifstream(entry.path, std::ios::binary)) {
      say("Failed to export, couldn't read file: " + entry.path.string());
      return false;
    }
    const std::uint64_t size = fs::file_size(entry.path, ec);
    if (ec) {
      say("Failed to export, couldn't read file: " + entry.path.string());
      return false;
    }
    if (size > MAX_ENTRY_BYTES) {
      say(format("Failed to export, file too large (%.1f MB): %s", megabytes(size), entry.path.string()));
      return false;
    }
    // The sum can't wrap: a single entry has already been held to 512 MiB, and the loop ends as
    // soon as the total passes 8 GiB.
    total += size;
    if (total > MAX_PACK_FILE_BYTES) {
      say("Failed to export, package too large: " + entry.path.string());
      return false;
    }
    // What an import would refuse is not packed: the pack would carry a file its reader must drop.
    const std::vector<std::string> allowed = category_extensions(entry.category);
    const std::string ext = lower_extension(entry.path.filename());
    if (!get_category_dir(entry.category).empty() && !allowed.empty() &&
        std::find(allowed.begin(), allowed.end(), ext) == allowed.end()) {
      say("Failed to export, file doesn't belong to category '" + entry.category +
          "': " + entry.path.string());
      return false;
    }
    recorded.push_back({entry.path, entry.path.filename().string(), entry.category, size});
  }

  const std::string file_name = _safe_name(package_name, "export") + std::string(PACK_EXT);
  fs::path pack_path = destination_dir / file_name;
  if (!_path_within(destination_dir, pack_path)) {
    say("Failed to export, invalid package name: " + package_name);
    return false;
  }
  // Written under a temporary name and renamed at the end, so a failed export leaves no partial pack
  // and an older pack of the same name stays whole until the new one is complete.
  fs::path temp = engine::temp_beside(pack_path);
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  // The asked folder may exist and still not be writable, so the pack then goes to "exports" in
  // the user folder. `pack_path` and `temp` are both replaced, which keeps the rename on one
  // folder and makes the messages and last_export_path_ name the real place.
  if (!out) {
    const fs::path fallback = user_dir_ / "exports";
    fs::create_directories(fallback, ec);
    pack_path = fallback / file_name;
    if (!_path_within(fallback, pack_path)) {
      say("Failed to export, invalid package name: " + package_name);
      return false;
    }
    temp = engine::temp_beside(pack_path);
    // A successful open clears the error the first attempt left in the stream, so no explicit
    // clear is needed.
    out.open(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      say("Failed to export, couldn't write package: " + pack_path.string());
      return false;
    }
  }
  // Ends an export during the second pass: the temporary file is closed and removed, while a pack
  // already standing under the final name is left alone. It returns false so that callers can
  // return its result directly.
  const auto abandon = [&](const fs::path& source) {
    out.close();
    std::error_code remove_ec;
    fs::remove(temp, remove_ec);
    say("Failed to export, couldn't read file: " + source.string());
    return false;
  };
  out.write(PACK_MAGIC.data(), static_cast<std::streamsize>(PACK_MAGIC.size()));
  write_le<std::uint32_t>(out, static_cast<std::uint32_t>(recorded.size()));
  std::vector<char> buffer(PACK_CHUNK_BYTES);
  for (const Recorded& entry : recorded) {
    std::ifstream in(entry.path, std::ios::binary);
    if (!in) return abandon(entry.path);
    // Layout of an entry: name length (4 bytes), name, category length (4 bytes), category,
    // content size (8 bytes), content. read_pack expects this same order and these widths, so a
    // change here must be made there too.
    write_le<std::uint32_t>(out, static_cast<std::uint32_t>(entry.name.size()));
    out.write(entry.name.data(), static_cast<std::streamsize>(entry.name.size()));
    write_le<std::uint32_t>(out, static_cast<std::uint32_t>(entry.category.size()));
    out.write(entry.category.data(), static_cast<std::streamsize>(entry.category.size()));
    write_le<std::uint64_t>(out, entry.size);
    // A source that grew since the first pass contributes only the length written above.
    if (!copy_bytes(in, out, entry.size, buffer)) return abandon(entry.path);
  }
  // Buffered bytes may meet a full disk only now. A failed write leaves the stream in its error
  // state, so this one check also covers the header writes above, whose results aren't looked at
  // one by one. It has to pass before the rename replaces an older pack.
  out.flush();
  const bool written = static_cast<bool>(out);
  out.close();
  if (!written) {
    fs::remove(temp, ec);
    say("Failed to export, couldn't write package: " + pack_path.string());
    return false;
  }
  fs::rename(temp, pack_path, ec);
  if (ec) {
    fs::remove(temp, ec);
    say("Failed to export, couldn't write package: " + pack_path.string());
    return false;
  }
  last_export_path_ = pack_path;
  say("Exported " + std::to_string(recorded.size()) + " file(s) to: " + pack_path.string());
  return true;
}

// The result is kept in last_import_ after a failure too. For a truncated pack this returns false,
// yet last_import_.imported still counts the files that were written before the damage.
bool FileManager::import_pack(const fs::path& path) {
  last_import_ = read_pack(path, true);
  return last_import_.ok && last_import_.imported > 0;
}

// Runs the same reading code as an import with writing off, so the report follows the same entry
// rules. It leaves last_import_ untouched.
PackReadResult FileManager::list_pack(const fs::path& path) {
  quiet_ = true;
  PackReadResult result = read_pack(path, false);
  quiet_ = false;
  return result;
}

// Tells the two formats apart by the first bytes and passes the entries of both through
// apply_rules. Refused entries don't stop the reading, whereas damage to the structure does. With
// `write` false the same checks run, but no folder or file is made.
PackReadResult FileManager::read_pack(const fs::path& path, bool write) {
  PackReadResult result;
  const std::string shown = path.string();
  // Returns a copy of the result as it stands, so the entries and the count gathered before the
  // failure still reach the caller.
  const auto failed = [&](const std::string& reason, const std::string& text) {
    result.ok = false;
    result.reason = reason;
    if (!quiet_) pack_import_failed.emit(shown, reason);
    say(text);
    return result;
  };
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return failed("file does not exist", "Package not found: " + shown);
  std::ifstream in(path, std::ios::binary);
  if (!in) return failed("couldn't open file", "Failed to open package: " + shown);
  const std::uint64_t file_size = fs::file_size(path, ec);
  if (ec) return failed("couldn't open file", "Failed to open package: " + shown);
  if (file_size > MAX_PACK_FILE_BYTES)
    return failed("package too large", "Package exceeds size limit, aborted: " + shown);

  std::map<std::string, int> per_category;
  std::map<std::string, fs::path> ready_dirs;
  std::vector<char> buffer;

  // The entry rules shared by both formats. `write_content` streams the content into an open file;
  // `skip_content` passes it over. Returns false when the import must end as truncated.
  const auto apply_rules = [&](const std::string& stored, const std::string& category, std::uint64_t size,
                               const auto& write_content, const auto& skip_content) -> bool {
    // Rules run in a fixed order: size, name, category, extension, folder, destination. Whenever
    // true is returned, the content has been read or skipped in full, so a stream pack stands at
    // its next entry. A refusal that forgot to skip would make the content be read as the next
    // header.
    PackEntryReport report{stored, category, size, false, {}};
    const auto refuse = [&](const std::string& text) {
      report.note = text;
      result.entries.push_back(report);
      say(text);
    };
    if (size > MAX_ENTRY_BYTES) {
      if (!skip_content()) return false;
      refuse(format("Skipped oversized file (%.1f MB): %s", megabytes(size), printable(stored)));
      return true;
    }
    const std::string name = _safe_name(stored);
    if (name.empty()) {
      if (!skip_content()) return false;
      refuse("Skipped file with unsafe name: " + printable(stored));
      return true;
    }
    const fs::path dir = get_category_dir(category);
    if (dir.empty()) {
      if (!skip_content()) return false;
      refuse("Skipped file with unknown category '" + printable(category) + "': " + name);
      return true;
    }
    // A style pack must not install a mod with code: only the category's own kinds of file go in.
    const std::vector<std::string> allowed = category_extensions(category);
    if (std::find(allowed.begin(), allowed.end(), lower_extension(name)) == allowed.end()) {
      if (!skip_content()) return false;
      refuse("Skipped file of the wrong type for category '" + category + "': " + name);
      return true;
    }
    // Each category's folder is made and resolved once per import: a pack of many small files would
    // otherwise spend its time on the same checks.
    auto ready = ready_dirs.find(category);
    if (ready == ready_dirs.end()) {
      // A listing creates nothing, and weakly_canonical below also resolves a folder that doesn't
      // exist yet. If creation fails nothing is cached, so the next entry of this category tries
      // again.
      if (write) fs::create_directories(dir, ec);
      if (write && !fs::is_directory(dir)) {
        refuse("Failed to import, couldn't create dir: " + dir.string());
        return skip_content();
      }
      std::error_code canon_ec;
      fs::path resolved = fs::weakly_canonical(fs::absolute(dir, canon_ec), canon_ec);
      // An empty path is cached as the mark of a folder that couldn't be resolved; the destination
      // check below then refuses each entry of that category.
      if (canon_ec) resolved.clear();
      ready = ready_dirs.emplace(category, resolved).first;
    }
    const fs::path destination = ready->second / name;
    // The safe name holds no separator and is never "." or "..", so this only guards that promise. A
    // link of that name is replaced by the rename, never followed.
    if (ready->second.empty() || destination.parent_path() != ready->second ||
        destination.filename() != name || fs::is_directory(destination, ec)) {
      if (!skip_content()) return false;
      refuse("Skipped file outside the target folder: " + printable(stored));
      return true;
    }
    if (!write) {
      if (!skip_content()) return false;
      report.accepted = true;
      report.note = destination.string();
      result.entries.push_back(report);
      ++result.imported;
      ++per_category[category];
      return true;
    }
    // Each entry goes to a temporary file renamed into place, so a cut-short pack never leaves a
    // partial file where a good one was.
    const fs::path temp = engine::temp_beside(destination);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      refuse("Failed to import, couldn't write file: " + destination.string());
      return skip_content();
    }
    const bool complete = write_content(out);
    // The flush must come before the state is read, or a write error could stay hidden in the
    // buffer until the file had been renamed into place.
    out.flush();
    const bool flushed = static_cast<bool>(out);
    out.close();
    // Tested before `complete`, because a failed write makes the copy incomplete as well. In the
    // other order a full disk would be reported as a truncated pack and end the import.
    if (!flushed) {
      // A full disk is no damage in the pack: say so and go on past the entry.
      fs::remove(temp, ec);
      refuse("Failed to import, couldn't write file: " + destination.string());
      return skip_content();
    }
    if (!complete) {
      fs::remove(temp, ec);
      return false;
    }
    // The rename replaces an existing file of that name. Two entries with the same safe name thus
    // both count as imported, and the later one's content stays.
    fs::rename(temp, destination, ec);
    if (ec) {
      fs::remove(temp, ec);
      refuse("Failed to import, couldn't write file: " + destination.string());
      // No skip here, unlike the refusals above: the content was read to its end before the rename
      // was tried.
      return true;
    }
    report.accepted = true;
    report.note = destination.string();
    result.entries.push_back(report);
    ++result.imported;
    ++per_category[category];
    if (!quiet_) file_copied.emit(destination.string(), category);
    return true;
  };

  const auto truncated = [&]() {
    std::string text = "Package is truncated: " + shown;
    // What was imported before the damage is complete and stays; say so rather than leave it a guess.
    if (result.imported > 0) text += " (kept the " + std::to_string(result.imported) + " file(s) before it)";
    return failed("package is truncated", text);
  };

  // A readable pack from which nothing was accepted counts as a failure, and so does a stream pack
  // that declares 0 entries. The counts come from a map, so the summary lists categories in sorted
  // order, for example "a: 2, b: 1".
  const auto finish = [&]() {
    if (result.imported == 0) return failed("nothing imported", "Package imported nothing: " + shown);
    result.ok = true;
    std::string by_category;
    for (const auto& [category, count] : per_category)
      by_category += (by_category.empty() ? "" : ", ") + category + ": " + std::to_string(count);
    if (!quiet_) pack_imported.emit(shown, result.imported);
    say("Package imported " + std::to_string(result.imported) + " file(s): " + shown + " (" + by_category +
        ")");
    return result;
  };

  char magic[7] = {};
  in.read(magic, sizeof magic);
  if (in.gcount() == static_cast<std::streamsize>(sizeof magic) &&
      std::string_view(magic, sizeof magic) == PACK_MAGIC) {
    // `left` is the number of bytes not yet accounted for, lowered after each successful read. A
    // 46-byte pack with one entry (name of 5 bytes, category of 4, content of 10) goes 39, 35
    // after the count, 26 after the name, 18 after the category, 10 after the size and 0 at the
    // end.
    std::uint64_t left = file_size - sizeof magic;
    std::uint32_t count = 0;
    if (!read_le(in, count)) return truncated();
    left -= 4;
    if (count > MAX_PACK_ENTRIES) return failed("not a valid package", "Package is invalid: " + shown);
    buffer.resize(PACK_CHUNK_BYTES);
    // Returns 1 when the text was read, 0 when the file ends too early and -1 when the declared
    // length is over the limit. The limit is tested first, so a length of 4000000000 makes the
    // pack invalid rather than truncated. Both tests come before the resize, which therefore stays
    // small.
    const auto read_text = [&](std::uint32_t limit, std::string& text) -> int {
      std::uint32_t length = 0;
      if (left < 4 || !read_le(in, length)) return 0;
      left -= 4;
      if (length > limit) return -1;
      if (length > left) return 0;
      text.resize(length);
      in.read(text.data(), length);
      if (in.gcount() != static_cast<std::streamsize>(length)) return 0;
      left -= length;
      return 1;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string stored;
      std::string category;
      const int name_read = read_text(MAX_STORED_NAME_BYTES, stored);
      if (name_read < 0) return failed("not a valid package", "Package is invalid: " + shown);
      if (name_read == 0) return truncated();
      const int category_read = read_text(MAX_STORED_CATEGORY_BYTES, category);
      if (category_read < 0) return failed("not a valid package", "Package is invalid: " + shown);
      if (category_read == 0) return truncated();
      std::uint64_t size = 0;
      if (left < 8 || !read_le(in, size)) return truncated();
      left -= 8;
      // A size past the end of the file is damage whatever the rules say of the entry.
      if (size > left) return truncated();
      // From the content's start, so a skip after a failed write lands past the entry too.
      const std::streampos content_start = in.tellg();
      const auto skip = [&, content_start]() {
        // A copy that ran into the end of the file leaves the stream failed, and a failed stream
        // refuses to seek. A seek beyond the end would succeed, however, so the size check above
        // is what catches missing content, not this return value.
        in.clear();
        in.seekg(content_start + static_cast<std::streamoff>(size));
        return static_cast<bool>(in);
      };
      const auto copy = [&](std::ostream& out) { return copy_bytes(in, out, size, buffer); };
      if (!apply_rules(stored, category, size, copy, skip)) return truncated();
      left -= size;
    }
    return finish();
  }

  if (file_size > MAX_LEGACY_PACK_BYTES)
    return failed("package too large", "Package exceeds size limit, aborted: " + shown);
  // A file shorter than the magic has left the stream in a failed state, so it is cleared before
  // going back to the start.
  in.clear();
  in.seekg(0);
  engine::Bytes whole(static_cast<std::size_t>(file_size));
  in.read(reinterpret_cast<char*>(whole.data()), static_cast<std::streamsize>(whole.size()));
  if (in.gcount() != static_cast<std::streamsize>(whole.size()))
    return failed("couldn't open file", "Failed to open package: " + shown);
  engine::DecodeLimits limits;
  limits.max_bytes = MAX_LEGACY_PACK_BYTES;
  limits.max_string_bytes = MAX_LEGACY_PACK_BYTES;
  limits.max_container_elements = MAX_PACK_ENTRIES;
  limits.max_total_elements = 8 * MAX_PACK_ENTRIES;
  limits.max_depth = 8;
  const engine::DecodeResult decoded = engine::decode_msgpack(whole, limits);
  // Gives up the raw bytes before the entries are written, so file and decoded value aren't both
  // held through the loop. Everything below must use `decoded` alone.
  whole.clear();
  whole.shrink_to_fit();
  if (!decoded || !decoded->is_dictionary())
    return failed("not a valid package", "Package is invalid: " + shown);
  const engine::Dictionary& pack = decoded->as_dictionary();
  const engine::Variant type = pack.get("type");
  if (!type.is_string() || type.as_string() != PACK_TYPE)
    return failed("not a valid package", "Package is invalid: " + shown);
  const engine::Variant version = pack.get("version");
  // Versions up to 1 are read. A 2 is refused, and a version that isn't an integer gets the same
  // reason.
  if (!version.is_int() || version.as_int() > PACK_FORMAT_VERSION)
    return failed("unsupported package version", "Package needs a newer game version: " + shown);
  const engine::Variant entries = pack.get("entries");
  if (!entries.is_array() || entries.as_array().empty())
    return failed("no entries", "Package has no files: " + shown);
  for (const engine::Variant& element : entries.as_array()) {
    // Passed over without a report, so `entries` in the result can be shorter than the array in
    // the pack.
    if (!element.is_dictionary()) continue;
    const engine::Dictionary& entry = element.as_dictionary();
    const engine::Variant name_value = entry.get("file_name");
    const engine::Variant category_value = entry.get("category");
    // A name or category of another type becomes empty text and is left to the shared rules.
    const std::string stored = name_value.is_string() ? name_value.as_string() : "";
    const std::string category = category_value.is_string() ? category_value.as_string() : "";
    const engine::Variant payload = entry.get("payload");
    if (!payload.is_bytes()) {
      PackEntryReport report{stored, category, 0, false,
                             "Skipped entry with invalid payload: " + printable(stored)};
      result.entries.push_back(report);
      say(report.note);
      continue;
    }
    const engine::Bytes& bytes = payload.as_bytes();
    const auto copy = [&](std::ostream& out) {
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      return static_cast<bool>(out);
    };
    // The payload is already in memory, so there is no read position to move.
    const auto skip = [] { return true; };
    // The result can be ignored: this skip can't fail, and the copy fails only together with the
    // output stream, which apply_rules handles as a failed write. The false that means truncated
    // therefore doesn't arise for a legacy pack.
    apply_rules(stored, category, bytes.size(), copy, skip);
  }
  return finish();
}

// Installs one picked file, or hands it to import_pack when it is a pack. A pack's entries go to
// the folders of their own categories, so `directory`, `extensions` and `category` don't matter
// for it.
bool FileManager::copy_file_to_directory(const fs::path& path, const fs::path& directory,
                                         const std::vector<std::string>& extensions,
                                         const std::string& category) {
  const std::string ext = lower_extension(path.filename());
  if (ext == PACK_EXT) return import_pack(path);
  // Content is examined only for files without an extension or with a listed one; an unlisted
  // extension goes straight to the refusal below. An empty `extensions` accepts any file, though
  // `listed` is false for it.
  const bool listed = std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
  // A list file is JSON of ours: a list named after the pack magic is still copied as a list.
  if ((ext == "." || listed) && ext != LIST_EXT && _is_qvrpack(path)) return import_pack(path);
  if (!extensions.empty() && !listed) {
    std::string joined;
    for (const std::string& e : extensions) joined += (joined.empty() ? "" : ", ") + e;
    say("Failed to copy file, it doesn't match the extensions: " + joined);
    return false;
  }
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (!fs::is_directory(directory)) {
    say("Failed to copy file, couldn't create dir: " + directory.string() + " (error " +
        std::to_string(ec.value()) + ")");
    return false;
  }
  const std::string name = _safe_name(path.filename().string());
  if (name.empty()) {
    say("Failed to copy file, invalid file name: " + path.string());
    return false;
  }
  // Copies beside the destination and renames, so a copy cut short doesn't damage a file already
  // there. The clean-up has an error code of its own, since sharing one would let a successful
  // remove hide the failure being returned.
  const auto copy_to = [&](const fs::path& destination) -> std::error_code {
    std::error_code copy_ec;
    const fs::path temp = engine::temp_beside(destination);
    fs::copy_file(path, temp, fs::copy_options::overwrite_existing, copy_ec);
    if (!copy_ec) fs::rename(temp, destination, copy_ec);
    if (copy_ec) {
      std::error_code remove_ec;
      fs::remove(temp, remove_ec);
    }
    return copy_ec;
  };
  fs::path destination = directory / name;
  if (!_path_within(directory, destination)) {
    say("Failed to copy file, invalid destination: " + path.string());
    return false;
  }
  std::error_code copy_ec = copy_to(destination);
  bool fell_back = false;
  // Any error of the first attempt leads to the exports folder. A failure to create that folder
  // isn't checked separately, because the second copy then fails and its code is the one reported.
  if (copy_ec) {
    const fs::path fallback = user_dir_ / "exports";
    fs::create_directories(fallback, ec);
    destination = fallback / name;
    copy_ec = copy_to(destination);
    fell_back = true;
  }
  if (copy_ec) {
    say("Failed to copy file, error code: " + std::to_string(copy_ec.value()));
    return false;
  }
  if (!fs::exists(destination, ec)) {
    say("Copy reported OK but file not found at destination");
    return false;
  }
  // Counts as success, but file_copied isn't emitted, so a listener on that signal won't learn of
  // a file that landed here.
  if (fell_back) {
    // The file is not where it was asked to go: say where it is, and it belongs to no category there.
    say("Couldn't copy into " + directory.string() +
        ", copied to the exports folder instead: " + destination.string());
    return true;
  }
  say("File copied and verified: " + destination.string());
  file_copied.emit(destination.string(), category);
  return true;
}

}  // namespace files
