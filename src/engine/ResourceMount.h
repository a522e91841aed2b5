#pragma once
// A virtual folder of files that the resource tree reads from: the game's data folder, the user's
// folder, or an archive mounted over the data. Paths are relative ("characters/BaseChar.json"), already
// checked and normalised by ResourcePath; "" is the mount's top folder.

#include <string>
#include <vector>

#include "engine/Expected.h"

namespace engine {

// The file's bytes.
using ResourceData = Expected<std::string>;

class ResourceMount {
 public:
  virtual ~ResourceMount() = default;
  virtual bool is_file(const std::string& path) const = 0;
  virtual bool is_folder(const std::string& path) const = 0;
  virtual ResourceData read(const std::string& path) const = 0;
  // Names directly inside the folder, folders with a trailing '/', in any order.
  virtual std::vector<std::string> list(const std::string& folder) const = 0;
};

}  // namespace engine
