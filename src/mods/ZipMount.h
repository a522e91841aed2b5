#pragma once
// A checked zip archive as a layer of res://: its entries appear at their paths inside the archive, and
// mounted over the data folder (ResourceTree::mount) they replace the files of earlier layers at the
// same paths. Only an archive that passed every check of gdunzip becomes a mount.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/ResourceMount.h"
#include "mods/gdunzip.h"

namespace mods {

class ZipMount : public engine::ResourceMount {
 public:
  // Loads and checks the archive; the error says why it was refused.
  static engine::Expected<std::shared_ptr<ZipMount>> open(const std::string& path, ZipLimits limits = {});
  explicit ZipMount(std::shared_ptr<const gdunzip> archive);

  bool is_file(const std::string& path) const override;
  bool is_folder(const std::string& path) const override;
  engine::ResourceData read(const std::string& path) const override;
  std::vector<std::string> list(const std::string& folder) const override;

  const gdunzip& archive() const { return *archive_; }

 private:
  std::shared_ptr<const gdunzip> archive_;
  std::set<std::string, std::less<>> files_;
  std::set<std::string, std::less<>> folders_;
};

}  // namespace mods
