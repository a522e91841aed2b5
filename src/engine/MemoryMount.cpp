/*
 * Serves resources from memory, keyed by relative path. Folders are not stored: they exist only as
 * prefixes of file paths, found by searching the sorted keys.
 */
#include "engine/MemoryMount.h"

#include <set>

#include "engine/ResourcePath.h"

namespace engine {

bool MemoryMount::add(std::string_view path, std::string bytes) {
  Expected<ResourcePath> parsed = ResourcePath::parse("res://" + std::string(path));
  if (!parsed || parsed->relative().empty()) return false;
  // Adding the same path again replaces the earlier bytes.
  files_[parsed->relative()] = std::move(bytes);
  return true;
}

bool MemoryMount::is_file(const std::string& path) const { return files_.count(path) > 0; }

bool MemoryMount::is_folder(const std::string& path) const {
  if (path.empty()) return true;
  // The slash keeps "ab" from matching a file such as "abc/x".
  std::string prefix = path + "/";
  auto it = files_.lower_bound(prefix);
  return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

ResourceData MemoryMount::read(const std::string& path) const {
  auto it = files_.find(path);
  if (it == files_.end()) return fail("no such file");
  return it->second;
}

std::vector<std::string> MemoryMount::list(const std::string& folder) const {
  std::string prefix = folder.empty() ? std::string() : folder + "/";
  std::set<std::string> names;
  for (auto it = files_.lower_bound(prefix); it != files_.end(); ++it) {
    const std::string& path = it->first;
    // Keys sharing a prefix are adjacent, so the first mismatch ends the search.
    if (path.compare(0, prefix.size(), prefix) != 0) break;
    std::string rest = path.substr(prefix.size());
    std::size_t slash = rest.find('/');
    // Listing "maps" turns "maps/a/x" into "a/" and "maps/b" into "b"; the set merges repeated
    // folders.
    names.insert(slash == std::string::npos ? rest : rest.substr(0, slash + 1));
  }
  return {names.begin(), names.end()};
}

}  // namespace engine
