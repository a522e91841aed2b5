/*
 * Opens a zip file, checks its whole table of entries, then hands out single entries on request.
 * `load` rebuilds all state under the mutex: it tests the first bytes, opens the file with libzip
 * and adds an entry to `files_` and `by_name_` once that entry's own checks pass. A failure goes
 * through `refuse`, which closes the archive and empties the table, so a failed load leaves
 * nothing to find. After a good load the handle stays open for `read_entry`, which both public
 * reads share, until the next `load` or the destructor.
 */
#include "mods/gdunzip.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace mods {

namespace {

std::string in_quotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

// `zip_open` reports a bare number when it fails, so a temporary error object is built to get its
// text. The text is copied out before `zip_error_fini`, which ends the life of what the returned
// pointer refers to.
std::string zip_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

// The lead byte gives the sequence's length and its first payload bits. When a sequence fails, one
// byte is replaced and the scan resumes at the next, so good text after a bad byte survives: E2 82
// 41 gives U+FFFD, U+FFFD, "A".
std::string sanitize_utf8(std::string_view bytes) {
  static constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      // C0 and C1 are left out of the range because they could only start overlong two-byte forms,
      // so the later overlong test needs no case for length 2.
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    }
    // A length of 0 marks a byte that cannot lead a sequence. The bounds test comes first, so a
    // sequence cut off by the end of the input is never read past it.
    bool valid = length > 0 && i + length <= bytes.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = (next & 0xC0) == 0x80;
      // Each further byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
    if (valid && ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
                  (code >= 0xD800 && code <= 0xDFFF))) {
      valid = false;
    }
    if (valid) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += REPLACEMENT;
      ++i;
    }
  }
  return out;
}

std::optional<std::string> check_entry_name(std::string_view name) {
  const std::string shown = "entry " + in_quotes(name);
  if (name.empty()) return std::string("an entry has an empty name");
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return shown + ": control characters are not allowed";
    if (c == '\\') return shown + ": backslashes are not allowed";
    // "C:" names a drive on some systems, and a colon nowhere belongs in a resource path.
    if (c == ':') return shown + ": drive letters and colons are not allowed";
  }
  if (name.front() == '/') return shown + ": absolute paths are not allowed";
  std::string_view rest = name;
  // One trailing slash marks a folder and is dropped, so "a/" is checked as "a". "a//" becomes
  // "a/", whose last segment is empty and is refused.
  if (rest.back() == '/') rest.remove_suffix(1);
  std::size_t pos = 0;
  // The test is `<=` so that an empty segment after a final slash is still looked at. For a name
  // that ends in a segment, `pos` becomes size + 1 and the loop stops.
  while (pos <= rest.size()) {
    std::size_t end = rest.find('/', pos);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view segment = rest.substr(pos, end - pos);
    if (segment == "..") return shown + ": \"..\" would leave the archive's folder";
    // Only the plain form, so two names never lead to one path.
    if (segment.empty() || segment == ".") return shown + ": empty and \".\" path segments are not allowed";
    pos = end + 1;
  }
  return std::nullopt;
}

gdunzip::gdunzip(ZipLimits limits) : limits_(limits) {}

gdunzip::~gdunzip() { close(); }

void gdunzip::close() {
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
}

// Returns false so that `load` can return the call itself. The reason comes in by value: text
// taken from `archive_` is already copied when `close` discards the archive.
bool gdunzip::refuse(std::string reason) {
  close();
  files_.clear();
  by_name_.clear();
  error_ = std::move(reason);
  return false;
}

bool gdunzip::load(const std::string& path) {
  // Keeps reads out while the table and the handle are replaced. `refuse` and `close` take no lock
  // of their own, since this thread already holds the mutex and it is not recursive.
  std::lock_guard lock(mutex_);
  close();
  files_.clear();
  by_name_.clear();
  error_.clear();
  buffer_size_ = 0;
  if (path.empty()) return refuse("no archive path given");
  path_ = path;

  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return refuse("no such file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return refuse("cannot read the file's size");
  buffer_size_ = size;
  {
    unsigned char head[4] = {0, 0, 0, 0};
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse("cannot open the file");
    in.read(reinterpret_cast<char*>(head), 4);
    // Put together low byte first, so the bytes 50 4B 03 04 give 0x04034b50. The top byte is made
    // unsigned before the shift because shifting it by 24 as an int could reach the sign bit.
    const std::uint32_t signature =
        head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<std::uint32_t>(head[3]) << 24);
    // An archive must begin with an entry: self-extracting programs and other packs are not mods.
    if (in.gcount() != 4 || signature != LOCAL_HEADER_SIGNATURE) {
      return refuse("not a zip archive (it does not begin with a local file header)");
    }
  }
  if (size < MIN_ARCHIVE_BYTES) return refuse("not a zip archive (too short)");

  int code = 0;
  // ZIP_CHECKCONS compares each local header with its central directory record, so a doctored
  // directory does not pass for another file's data.
  archive_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive_ && code == ZIP_ER_EXISTS) return refuse("two entries have the same name");
  if (!archive_) return refuse("not a readable zip archive: " + zip_error_text(code));

  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  if (count < 0) return refuse("not a readable zip archive");
  // Tested before `reserve` and the loop, so an inflated count costs neither memory nor time.
  // Negative counts are gone by now, or the cast would turn them into huge ones.
  if (static_cast<std::uint64_t>(count) > limits_.max_entries) {
    return refuse("too many entries (" + std::to_string(count) + ", at most " +
                  std::to_string(limits_.max_entries) + ")");
  }
  std::uint64_t total_uncompressed = 0;
  std::uint64_t total_compressed = 0;
  files_.reserve(static_cast<std::size_t>(count));
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    const char* raw = zip_get_name(archive_, i, ZIP_FL_ENC_RAW);
    if (!raw) return refuse("entry " + std::to_string(i) + " has no readable name");
    std::string name = sanitize_utf8(raw);
    if (auto problem = check_entry_name(name)) return refuse(*problem);
    // Compared after `sanitize_utf8`, because different raw names can end up the same: "a"
    // followed by FF and "a" followed by FE both become "a" and U+FFFD.
    if (by_name_.count(name)) return refuse("entry " + in_quotes(name) + " appears twice");

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, i, ZIP_FL_ENC_RAW, &st) != 0) {
      return refuse("entry " + in_quotes(name) + " cannot be read: " + zip_strerror(archive_));
    }
    const std::string shown = "entry " + in_quotes(name);
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      return refuse(shown + " is encrypted");
    }
    // For an entry made on Unix the upper 16 bits of the attributes hold the file mode. A mode of
    // 0120777 is a link and is refused; the writer's 0100644 is a regular file and passes.
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive_, i, 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX && S_ISLNK((attributes >> 16) & S_IFMT)) {
      return refuse(shown + " is a link");
    }
    ZipEntry entry;
    entry.file_name = name;
    entry.index = i;
    entry.compressed_size = st.comp_size;
    entry.uncompressed_size = st.size;
    if (st.comp_method == ZIP_CM_STORE) {
      entry.compression_method = -1;
      // Stored data are the file's own bytes, so the two sizes have to agree.
      if (st.comp_size != st.size) return refuse(shown + " is stored but its sizes differ");
    } else if (st.comp_method == ZIP_CM_DEFLATE) {
      entry.compression_method = ZIP_CM_DEFLATE;
    } else {
      // Inflating another method's data as deflate gives garbage or worse.
      return refuse(shown + " uses compression method " + std::to_string(st.comp_method) +
                    "; only stored and deflate entries are read");
    }
    // This also bounds the buffer that `read_entry` allocates for a raw read; the next check does
    // the same for an inflated one.
    if (st.comp_size > buffer_size_) return refuse(shown + " claims more data than the file holds");
    if (st.size > limits_.max_entry_bytes) {
      return refuse(shown + " is too large (" + std::to_string(st.size) + " bytes, at most " +
                    std::to_string(limits_.max_entry_bytes) + ")");
    }
    // The divisor is at least 1, so a compressed size of 0 cannot divide by zero. The division
    // drops the fraction: with the default limits, 2097152 bytes from 20000 give 104 and are
    // refused, while from 21000 they give 99 and pass.
    if (st.size > limits_.ratio_free_bytes &&
        st.size / std::max<zip_uint64_t>(st.comp_size, 1) >= limits_.max_ratio) {
      return refuse(shown + " is compressed too well to be safe (" + std::to_string(st.size) +
                    " bytes from " + std::to_string(st.comp_size) + ")");
    }
    total_uncompressed += st.size;
    total_compressed += st.comp_size;
    // Checked after each addition, so the sum passes the limit by at most one entry before the
    // archive is refused.
    if (total_uncompressed > limits_.max_total_bytes) {
      return refuse("the entries are too large together (more than " +
                    std::to_string(limits_.max_total_bytes) + " bytes)");
    }
    // The map holds positions, not pointers, because they stay right however `files_` stores its
    // elements. The size before `push_back` is the new entry's position, so this line must come
    // first.
    by_name_.emplace(name, files_.size());
    files_.push_back(std::move(entry));
  }
  // Catches many small entries that each stay under `ratio_free_bytes`: 100 entries of 900000
  // bytes from 1000 each pass alone, but together give a ratio of 900.
  if (total_uncompressed > limits_.ratio_free_bytes &&
      total_uncompressed / std::max<std::uint64_t>(total_compressed, 1) >= limits_.max_ratio) {
    return refuse("the archive is compressed too well to be safe (" + std::to_string(total_uncompressed) +
                  " bytes from " + std::to_string(total_compressed) + ")");
  }
  return true;
}

// Takes no lock, since `read_entry` calls it with the mutex held. The pointer leads into `files_`
// and ends with the next `load`.
const ZipEntry* gdunzip::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &files_[it->second];
}

engine::Expected<std::string> gdunzip::uncompress(std::string_view name) const {
  return read_entry(name, false);
}

engine::Expected<std::string> gdunzip::get_compressed(std::string_view name) const {
  return read_entry(name, true);
}

engine::Expected<std::string> gdunzip::read_entry(std::string_view name, bool raw) const {
  std::lock_guard lock(mutex_);
  const ZipEntry* entry = find(name);
  if (!entry) return engine::fail("no entry " + in_quotes(name) + " in the archive");
  if (!archive_) return engine::fail("the archive is not open");
  // Opened by index, not by name: the table's name may hold U+FFFD where the archive has other
  // bytes.
  zip_file_t* file = zip_fopen_index(archive_, entry->index, raw ? ZIP_FL_COMPRESSED : 0);
  if (!file) return engine::fail("entry " + in_quotes(name) + " cannot be read: " + zip_strerror(archive_));
  const std::uint64_t expected = raw ? entry->compressed_size : entry->uncompressed_size;
  // One byte more than declared is asked for, so a stream longer than its record shows.
  std::string data(static_cast<std::size_t>(expected) + 1, '\0');
  std::uint64_t got = 0;
  std::string problem;
  // One `zip_fread` may give less than was asked, so the loop goes on until the stream ends or the
  // buffer is full. An entry declared as 5 bytes gets a buffer of 6; a sixth byte makes `got` 6
  // and the entry is reported as damaged.
  while (got < data.size()) {
    const zip_int64_t n = zip_fread(file, data.data() + got, data.size() - got);
    if (n < 0) {
      problem = zip_file_strerror(file);
      break;
    }
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  // Closed ahead of the error returns so that none of them leaks the handle; the error text is
  // already copied into `problem`.
  zip_fclose(file);
  if (!problem.empty()) return engine::fail("entry " + in_quotes(name) + " is damaged: " + problem);
  if (got != expected) {
    return engine::fail("entry " + in_quotes(name) + " is damaged: it holds " +
                        (got > expected ? "more" : "fewer") + " bytes than its record says");
  }
  // Drops the spare byte.
  data.resize(static_cast<std::size_t>(got));
  return data;
}

}  // namespace mods
