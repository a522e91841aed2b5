#pragma once
// Where resource paths lead: res:// to the game's data folder with any archives mounted over it (a
// later mount hides files of earlier ones and of the folder at the same path), user:// to the per-user
// data folder. Every path is checked by ResourcePath first, so no outside name leaves its folder.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ResourceMount.h"

namespace engine {

class ResourceTree {
 public:
  static constexpr std::size_t MAX_FILE_BYTES = 64u << 20;

  ResourceTree() = default;
  explicit ResourceTree(std::filesystem::path data_dir);

  void set_data_dir(std::filesystem::path dir);
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // Mounts a virtual folder over res://, above everything mounted before.
  void mount(std::shared_ptr<const ResourceMount> mount);
  // Takes one mount back out; the others keep their order.
  void unmount(const std::shared_ptr<const ResourceMount>& mount);
  void clear_mounts();

  // The whole file, or an error: an invalid path, "no such file", a file too large.
  ResourceData read(std::string_view path) const;
  // True for files and folders; false for invalid paths.
  bool exists(std::string_view path) const;
  // Names directly inside a folder, merged over all layers, folders with a trailing '/', sorted by
  // byte value. Empty for invalid paths and missing folders.
  std::vector<std::string> list(std::string_view folder) const;

 private:
  // The layers that serve a path, topmost first.
  std::vector<std::shared_ptr<const ResourceMount>> layers_for(std::string_view path, std::string* relative,
                                                               std::string* error) const;
  std::filesystem::path data_dir_;
  std::vector<std::shared_ptr<const ResourceMount>> mounts_;
};

}  // namespace engine
