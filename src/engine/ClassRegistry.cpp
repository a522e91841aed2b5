/*
 * Owns the class tables and makes nodes from them. The constructor registers the root class first,
 * because add_class refuses a class whose parent type is not found. Each successful insert files
 * one entry under both name and type, and create follows the name to that entry's factory, which
 * binds the new node to it.
 */
#include "engine/ClassRegistry.h"

namespace engine {

ClassRegistry::ClassRegistry() {
  // The tables are still empty, so insert cannot return null here and node is used unchecked.
  ClassInfo* node = insert("Node", nullptr, std::type_index(typeid(Node)));
  node->create = [node]() -> std::unique_ptr<Node> {
    auto made = std::make_unique<Node>();
    bind(*made, node);
    return made;
  };
  ClassBuilder<Node>(*this, node)
      .property<std::string>(
          "name", [](const Node& n) { return n.get_name(); },
          [](Node& n, std::string name) { n.set_name(std::move(name)); });
}

ClassRegistry& ClassRegistry::global() {
  static ClassRegistry registry;
  return registry;
}

ClassInfo* ClassRegistry::insert(std::string name, const ClassInfo* parent, std::type_index type) {
  if (name.empty() || by_name_.count(name) || by_type_.count(type)) {
    log_error("ClassRegistry", "class \"" + name + "\" is already registered (or has no name)");
    return nullptr;
  }
  auto info = std::make_unique<ClassInfo>();
  info->name = name;
  info->parent = parent;
  info->type = type;
  // The maps, child classes and factories keep this raw address; it stays valid as classes_ grows
  // because only the owning pointers move.
  ClassInfo* raw = info.get();
  classes_.push_back(std::move(info));
  by_name_.emplace(std::move(name), raw);
  by_type_.emplace(type, raw);
  return raw;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

std::unique_ptr<Node> ClassRegistry::create(std::string_view name) const {
  const ClassInfo* info = find(name);
  if (!info || !info->create) return nullptr;
  return info->create();
}

std::vector<std::string> ClassRegistry::class_names() const {
  std::vector<std::string> names;
  for (const auto& info : classes_) names.push_back(info->name);
  return names;
}

}  // namespace engine
