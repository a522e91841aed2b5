#pragma once
// A scene parsed once into a prototype node tree, instanced as many times as needed (every fighter,
// every projectile and effect spawned). Made by SceneLoader; shared and never changed afterwards.

#include <cstddef>
#include <memory>
#include <string>

#include "engine/Node.h"

namespace engine {

class Scene {
 public:
  Scene(std::string path, std::unique_ptr<Node> root, std::size_t node_count);

  // The canonical resource path, e.g. "res://characters/BaseChar.json".
  const std::string& path() const { return path_; }
  // The prototype; it never enters a scene tree.
  const Node& root() const { return *root_; }
  std::size_t node_count() const { return node_count_; }

  // A fresh copy of the prototype tree, outside any scene tree.
  std::unique_ptr<Node> instance() const;
  // As instance, when the top node is a T; null otherwise.
  template <typename T>
  std::unique_ptr<T> instance_as() const {
    if (!dynamic_cast<const T*>(root_.get())) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(instance().release()));
  }

 private:
  std::string path_;
  std::unique_ptr<Node> root_;
  std::size_t node_count_;
};

}  // namespace engine
