#include "engine/Scene.h"

namespace engine {

Scene::Scene(std::string path, std::unique_ptr<Node> root, std::size_t node_count)
    : path_(std::move(path)), root_(std::move(root)), node_count_(node_count) {}

std::unique_ptr<Node> Scene::instance() const { return root_->clone(); }

}  // namespace engine
