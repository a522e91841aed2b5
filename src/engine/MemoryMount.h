#pragma once
// A mount held in memory: the files of an unpacked archive, or test data.

#include <map>

#include "engine/ResourceMount.h"

namespace engine {

class MemoryMount : public ResourceMount {
 public:
  // Adds or replaces a file. The path is normalised like a resource path; a path that could not be
  // one (".." segments, absolute, backslashes, empty) is refused and false is returned.
  bool add(std::string_view path, std::string bytes);

  bool is_file(const std::string& path) const override;
  bool is_folder(const std::string& path) const override;
  ResourceData read(const std::string& path) const override;
  std::vector<std::string> list(const std::string& folder) const override;

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace engine
