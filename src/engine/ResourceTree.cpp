#include "engine/ResourceTree.h"

#include <set>

#include "engine/Files.h"
#include "engine/FolderMount.h"
#include "engine/ResourcePath.h"

namespace engine {

ResourceTree::ResourceTree(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

void ResourceTree::set_data_dir(std::filesystem::path dir) { data_dir_ = std::move(dir); }

void ResourceTree::mount(std::shared_ptr<const ResourceMount> mount) {
  if (mount) mounts_.push_back(std::move(mount));
}

void ResourceTree::unmount(const std::shared_ptr<const ResourceMount>& mount) {
  std::erase(mounts_, mount);
}

void ResourceTree::clear_mounts() { mounts_.clear(); }

std::vector<std::shared_ptr<const ResourceMount>> ResourceTree::layers_for(std::string_view path,
                                                                           std::string* relative,
                                                                           std::string* error) const {
  std::vector<std::shared_ptr<const ResourceMount>> layers;
  Expected<ResourcePath> parsed = ResourcePath::parse(path);
  if (!parsed) {
    *error = parsed.error();
    return layers;
  }
  *relative = parsed->relative();
  if (parsed->root() == ResourcePath::Root::User) {
    // Looked up on each use: the --user-dir override may be set after this tree was made.
    layers.push_back(std::make_shared<FolderMount>(user_data_dir(), MAX_FILE_BYTES));
    return layers;
  }
  layers.assign(mounts_.rbegin(), mounts_.rend());
  layers.push_back(std::make_shared<FolderMount>(data_dir_, MAX_FILE_BYTES));
  return layers;
}

ResourceData ResourceTree::read(std::string_view path) const {
  std::string relative, error;
  auto layers = layers_for(path, &relative, &error);
  if (layers.empty()) return fail(error);
  for (const auto& layer : layers) {
    if (layer->is_file(relative)) return layer->read(relative);
  }
  return fail("no such file");
}

bool ResourceTree::exists(std::string_view path) const {
  std::string relative, error;
  for (const auto& layer : layers_for(path, &relative, &error)) {
    if (layer->is_file(relative) || layer->is_folder(relative)) return true;
  }
  return false;
}

std::vector<std::string> ResourceTree::list(std::string_view folder) const {
  std::string relative, error;
  std::set<std::string> names;
  for (const auto& layer : layers_for(folder, &relative, &error)) {
    if (!layer->is_folder(relative)) continue;
    for (std::string& name : layer->list(relative)) names.insert(std::move(name));
  }
  return {names.begin(), names.end()};
}

}  // namespace engine
