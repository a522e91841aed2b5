/*
 * Shows a loaded zip archive as a read-only tree of files and folders. The constructor sorts the
 * entry names into two ordered sets once, and lookups and listings answer from those sets. Only
 * read goes back to the archive, to unpack the bytes of a known file.
 */
#include "mods/ZipMount.h"

namespace mods {

engine::Expected<std::shared_ptr<ZipMount>> ZipMount::open(const std::string& path, ZipLimits limits) {
  auto archive = std::make_shared<gdunzip>(limits);
  if (!archive->load(path)) return engine::fail(archive->error());
  return std::make_shared<ZipMount>(std::move(archive));
}

ZipMount::ZipMount(std::shared_ptr<const gdunzip> archive) : archive_(std::move(archive)) {
  // The root is a folder even in an empty archive.
  folders_.insert("");
  for (const ZipEntry& entry : archive_->files()) {
    // Names are in their plain form already (gdunzip refuses others), so they are resource paths.
    std::string path = entry.file_name;
    const bool folder = !path.empty() && path.back() == '/';
    if (folder) path.pop_back();
    if (folder) {
      folders_.insert(path);
    } else {
      files_.insert(path);
    }
    // Adds the parents of each entry, since an archive need not list them: "a/b/c.png" adds "a"
    // and "a/b".
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      folders_.insert(path.substr(0, slash));
    }
  }
}

bool ZipMount::is_file(const std::string& path) const { return files_.count(path) > 0; }

bool ZipMount::is_folder(const std::string& path) const { return folders_.count(path) > 0; }

engine::ResourceData ZipMount::read(const std::string& path) const {
  if (!is_file(path)) return engine::fail("no such file");
  return archive_->uncompress(path);
}

std::vector<std::string> ZipMount::list(const std::string& folder) const {
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  std::set<std::string> names;
  auto collect = [&](const std::set<std::string, std::less<>>& paths, bool folders) {
    // The sets are sorted, so paths sharing the prefix lie together and the first mismatch ends
    // the walk.
    for (auto it = paths.lower_bound(prefix); it != paths.end(); ++it) {
      if (it->compare(0, prefix.size(), prefix) != 0) break;
      const std::string rest = it->substr(prefix.size());
      // Skips the folder itself and anything deeper than one level.
      if (rest.empty() || rest.find('/') != std::string::npos) continue;
      names.insert(folders ? rest + "/" : rest);
    }
  };
  collect(files_, false);
  collect(folders_, true);
  return {names.begin(), names.end()};
}

}  // namespace mods
