/*
 * Serves resources from a folder on disk, joining each resource path to the base folder and asking
 * the file system anew on every call. Reads are limited to the size given at construction.
 */
#include "engine/FolderMount.h"

#include "engine/Files.h"

namespace engine {

namespace fs = std::filesystem;

FolderMount::FolderMount(fs::path base, std::size_t max_file_bytes)
    : base_(std::move(base)), max_file_bytes_(max_file_bytes) {}

fs::path FolderMount::full(const std::string& path) const { return path.empty() ? base_ : base_ / path; }

bool FolderMount::is_file(const std::string& path) const {
  // With no base, paths would resolve against the working directory, so an empty base holds
  // nothing.
  if (base_.empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(full(path), ec);
}

bool FolderMount::is_folder(const std::string& path) const {
  if (base_.empty()) return false;
  std::error_code ec;
  return fs::is_directory(full(path), ec);
}

ResourceData FolderMount::read(const std::string& path) const {
  if (!is_file(path)) return fail("no such file");
  std::error_code ec;
  auto size = fs::file_size(full(path), ec);
  if (ec) return fail("cannot read: " + ec.message());
  // Checked here because read_file gives no reason when it refuses a file.
  if (size > max_file_bytes_) {
    return fail("larger than " + std::to_string(max_file_bytes_) + " bytes");
  }
  std::optional<std::string> bytes = read_file(full(path), max_file_bytes_);
  if (!bytes) return fail("cannot read");
  return std::move(*bytes);
}

std::vector<std::string> FolderMount::list(const std::string& folder) const {
  std::vector<std::string> names;
  if (!is_folder(folder)) return names;
  std::error_code ec;
  for (fs::directory_iterator it(full(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // A separate error code keeps one entry of unknown type from ending the loop, which stops when
    // ec is set.
    std::error_code type_ec;
    if (it->is_directory(type_ec)) {
      // The trailing slash tells folders from files.
      names.push_back(name + "/");
    } else if (it->is_regular_file(type_ec)) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace engine
