#pragma once
// The zip writer, on libzip: deterministic archives (every entry carries the same fixed time and the
// same attributes, so the same entries in the same order give the same bytes), deflate at
// COMPRESSION_LEVEL or stored. The archive is written by `close`, to a temporary file beside the output
// that is renamed into place, so a failed write never leaves a torn archive. Entry names must pass the
// reader's check: the writer never makes an archive the reader would refuse. The game itself uses it
// only for tests and tools; it is not offered to mods' scripts.

#include <string>
#include <string_view>

struct zip;

namespace mods {

enum class ZipError {
  OK,
  ERR_ALREADY_IN_USE,
  ERR_UNCONFIGURED,
  ERR_CANT_OPEN,
  ERR_INVALID_PARAMETER,
  ERR_INVALID_DATA,
  ERR_FILE_CANT_READ,
};

class gdzip {
 public:
  static constexpr int COMPRESSION_LEVEL = 6;

  gdzip() = default;
  ~gdzip();
  gdzip(const gdzip&) = delete;
  gdzip& operator=(const gdzip&) = delete;

  // Starts a new archive at path; the file is made (or replaced) by `close`.
  ZipError open(const std::string& path);
  // Appends one entry; a name ending in "/" adds an empty folder entry.
  ZipError add_file(const std::string& name, std::string_view data, bool compress = true);
  ZipError add_file_from_path(const std::string& name, const std::string& source_path, bool compress = true);
  // Writes the archive and closes it; the writer is closed afterwards even when this fails.
  ZipError close();

  bool is_open() const { return archive_ != nullptr; }
  // The reason of the last failure.
  const std::string& error() const { return error_; }

 private:
  ZipError failed(ZipError code, std::string reason);
  zip* archive_ = nullptr;
  std::string error_;
};

}  // namespace mods
