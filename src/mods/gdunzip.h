#pragma once
// The zip reader of mod packages, on libzip. `load` reads the central directory only (libzip seeks to
// the end of the file) and checks every entry before anything is read: a name that could leave its
// folder (absolute, "..", a drive letter, a backslash, a control character, a name not in its plain
// form), a link, an encrypted entry, a method other than stored or deflate, a duplicate name, too many
// entries, an entry or a total too large or compressed suspiciously well. One refusal refuses the whole
// archive, with the reason in `error()`; nothing of it is read. Entries are then read one at a time,
// inflated to at most their declared size, with libzip checking each CRC.
//
// One object holds one archive; its reads are serialised, so a mount may be read from any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Expected.h"

struct zip;

namespace mods {

struct ZipLimits {
  std::size_t max_entries = 10000;
  // Matches what the resource tree reads of one file.
  std::uint64_t max_entry_bytes = 64ull << 20;
  std::uint64_t max_total_bytes = 1ull << 30;
  // Deflate reaches about 1000:1 on a run of zeros; real mod files stay far below 100:1. Small entries
  // may do better harmlessly, so the ratio counts only past ratio_free_bytes.
  std::uint64_t max_ratio = 100;
  std::uint64_t ratio_free_bytes = 1ull << 20;
};

struct ZipEntry {
  // -1 for a stored entry, 8 for deflate (nothing else is accepted).
  int compression_method = -1;
  // The full path inside the archive as UTF-8; bytes that are not UTF-8 read as U+FFFD.
  std::string file_name;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t index = 0;  // libzip's index: the position in the central directory
};

// Why an entry name is refused, or nothing for a name in its plain relative form ("a/b.txt", folders
// "a/"). Shared with the writer, so it never writes what the reader refuses.
std::optional<std::string> check_entry_name(std::string_view name);

// Bytes that are not valid UTF-8 become U+FFFD, one per bad byte.
std::string sanitize_utf8(std::string_view bytes);

class gdunzip {
 public:
  static constexpr std::uint32_t LOCAL_HEADER_SIGNATURE = 0x04034b50;
  static constexpr std::uint64_t MIN_ARCHIVE_BYTES = 22;

  explicit gdunzip(ZipLimits limits = {});
  ~gdunzip();
  gdunzip(const gdunzip&) = delete;
  gdunzip& operator=(const gdunzip&) = delete;

  // True when the table was read and every entry passed; otherwise false and `error()` says why.
  bool load(const std::string& path);
  const std::string& error() const { return error_; }

  const std::string& path() const { return path_; }
  // The file's length at load time.
  std::uint64_t buffer_size() const { return buffer_size_; }
  // The table in central-directory order.
  const std::vector<ZipEntry>& files() const { return files_; }
  const ZipEntry* find(std::string_view name) const;

  // The entry's bytes, inflated when deflated; an error for a name not in the table, a CRC mismatch or
  // a stream that does not give its declared size.
  engine::Expected<std::string> uncompress(std::string_view name) const;
  // The entry's stored data as they stand.
  engine::Expected<std::string> get_compressed(std::string_view name) const;

 private:
  engine::Expected<std::string> read_entry(std::string_view name, bool raw) const;
  bool refuse(std::string reason);
  void close();

  ZipLimits limits_;
  std::string path_;
  std::uint64_t buffer_size_ = 0;
  std::vector<ZipEntry> files_;
  std::map<std::string, std::size_t, std::less<>> by_name_;
  std::string error_;
  mutable std::mutex mutex_;
  zip* archive_ = nullptr;
};

}  // namespace mods
