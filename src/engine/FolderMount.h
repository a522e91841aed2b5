#pragma once
// A mount backed by a folder on disk (the data folder, the user's folder).

#include <cstddef>
#include <filesystem>

#include "engine/ResourceMount.h"

namespace engine {

class FolderMount : public ResourceMount {
 public:
  FolderMount(std::filesystem::path base, std::size_t max_file_bytes);

  bool is_file(const std::string& path) const override;
  bool is_folder(const std::string& path) const override;
  ResourceData read(const std::string& path) const override;
  std::vector<std::string> list(const std::string& folder) const override;

  const std::filesystem::path& base() const { return base_; }

 private:
  std::filesystem::path full(const std::string& path) const;
  std::filesystem::path base_;
  std::size_t max_file_bytes_;
};

}  // namespace engine
