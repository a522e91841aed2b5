#include "mods/gdzip.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/Files.h"
#include "mods/gdunzip.h"

namespace mods {

namespace {

// Midnight of 1 January 1980, the first time a zip header can hold. libzip turns a time into the
// header's fields in local time, so the moment is taken from the local calendar: the fields are then the
// same in every time zone.
std::time_t fixed_entry_time() {
  std::tm tm{};
  tm.tm_year = 80;
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  tm.tm_hour = 0;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// A regular file, rw-r--r--, made on Unix: the same for every entry.
constexpr zip_uint32_t FILE_ATTRIBUTES = 0100644u << 16;
constexpr zip_uint32_t FOLDER_ATTRIBUTES = 0040755u << 16;

}  // namespace

gdzip::~gdzip() {
  if (archive_) zip_discard(archive_);
}

ZipError gdzip::failed(ZipError code, std::string reason) {
  error_ = std::move(reason);
  return code;
}

ZipError gdzip::open(const std::string& path) {
  if (archive_) return failed(ZipError::ERR_ALREADY_IN_USE, "the writer already has an open archive");
  error_.clear();
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (path.empty() || (!parent.empty() && !std::filesystem::is_directory(parent, ec))) {
    return failed(ZipError::ERR_CANT_OPEN, "cannot write an archive at \"" + path + "\"");
  }
  int code = 0;
  archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive_) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string reason = "cannot write an archive at \"" + path + "\": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    return failed(ZipError::ERR_CANT_OPEN, reason);
  }
  return ZipError::OK;
}

ZipError gdzip::add_file(const std::string& name, std::string_view data, bool compress) {
  if (!archive_) return failed(ZipError::ERR_UNCONFIGURED, "no archive is open");
  if (auto problem = check_entry_name(name)) return failed(ZipError::ERR_INVALID_PARAMETER, *problem);
  const bool folder = name.back() == '/';
  if (folder && !data.empty()) return failed(ZipError::ERR_INVALID_PARAMETER, "a folder entry holds no data");
  zip_int64_t index = -1;
  if (folder) {
    index = zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_UTF_8);
  } else {
    // libzip reads the data when the archive is written, so it gets its own copy to free then (an
    // empty one it would not free, so none is made).
    void* copy = nullptr;
    if (!data.empty()) {
      copy = std::malloc(data.size());
      if (!copy) return failed(ZipError::ERR_INVALID_DATA, "out of memory");
      std::memcpy(copy, data.data(), data.size());
    }
    zip_source_t* source = zip_source_buffer(archive_, copy, data.size(), copy ? 1 : 0);
    if (!source) {
      std::free(copy);
      return failed(ZipError::ERR_INVALID_DATA, zip_strerror(archive_));
    }
    index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) zip_source_free(source);
  }
  if (index < 0)
    return failed(ZipError::ERR_INVALID_PARAMETER, "cannot add \"" + name + "\": " + zip_strerror(archive_));
  const auto i = static_cast<zip_uint64_t>(index);
  const bool deflate = compress && !folder;
  if (zip_set_file_compression(archive_, i, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                               deflate ? COMPRESSION_LEVEL : 0) != 0 ||
      zip_file_set_mtime(archive_, i, fixed_entry_time(), 0) != 0 ||
      zip_file_set_external_attributes(archive_, i, 0, ZIP_OPSYS_UNIX,
                                       folder ? FOLDER_ATTRIBUTES : FILE_ATTRIBUTES) != 0) {
    return failed(ZipError::ERR_INVALID_PARAMETER, "cannot add \"" + name + "\": " + zip_strerror(archive_));
  }
  return ZipError::OK;
}

ZipError gdzip::add_file_from_path(const std::string& name, const std::string& source_path, bool compress) {
  if (!archive_) return failed(ZipError::ERR_UNCONFIGURED, "no archive is open");
  std::optional<std::string> bytes = engine::read_file(source_path);
  if (!bytes) return failed(ZipError::ERR_FILE_CANT_READ, "cannot read \"" + source_path + "\"");
  return add_file(name, *bytes, compress);
}

ZipError gdzip::close() {
  if (!archive_) return failed(ZipError::ERR_UNCONFIGURED, "no archive is open");
  ZipError result = ZipError::OK;
  if (zip_close(archive_) != 0) {
    result = failed(ZipError::ERR_INVALID_DATA,
                    std::string("cannot write the archive: ") + zip_strerror(archive_));
    zip_discard(archive_);
  }
  archive_ = nullptr;
  return result;
}

}  // namespace mods
