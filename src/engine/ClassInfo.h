#pragma once
// What the class registry knows about one node class: its name, its parent class, how to create it,
// its typed properties and the methods that scene data may call by name. Lookups walk up to the
// parent classes, so properties and methods are inherited.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace engine {

class Node;

enum class PropertyKind {
  Bool,
  Int,
  Real,  // presentation only: never feeds simulated state
  String,
  StringList,
  Variant,
  Dictionary,
  Array,
  Vector2,
  Color,
  ResourcePath,  // a text holding a checked resource path, or empty for none
  Method,        // a text naming a method of the nearest node of `method_owner` at or above the node
  Custom,        // a type registered by a higher layer (ClassRegistry::add_kind)
};

using SetResult = Expected<void>;
// The value is nil for methods that return nothing.
using CallResult = Expected<Variant>;

struct PropertyInfo {
  std::string name;
  PropertyKind kind = PropertyKind::Variant;
  std::string kind_name;     // the registered name of a Custom kind
  std::string expected;      // what a value must be, for messages: "a whole number"
  std::string method_owner;  // Method only
  std::function<Variant(const Node&)> get;
  // Fails with "expected ..., got ..." and leaves the node unchanged.
  std::function<SetResult(Node&, const Variant&)> set;
};

struct MethodInfo {
  std::string name;
  std::size_t min_args = 0;
  std::size_t max_args = 0;
  // Called with an argument count already checked against min_args..max_args.
  std::function<CallResult(Node&, const Array&)> invoke;
};

struct ClassInfo {
  std::string name;
  const ClassInfo* parent = nullptr;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Node>()> create;  // empty for classes that cannot be made on their own
  std::vector<PropertyInfo> properties;           // declared by this class, in declaration order
  std::vector<MethodInfo> methods;                // declared by this class
  // Run by the scene loader on every node of the class once its whole scene is built; a text is a
  // load error (for data that names things elsewhere in the tree).
  std::vector<std::function<Expected<void>(const Node&)>> checks;

  const PropertyInfo* find_property(std::string_view property) const;
  const MethodInfo* find_method(std::string_view method) const;
  // This class or one of its parents is named class_name.
  bool is_a(std::string_view class_name) const;
  // Every property name, the base class's first.
  std::vector<std::string> property_names() const;

  // Indexes into properties / methods.
  std::map<std::string, std::size_t, std::less<>> property_index;
  std::map<std::string, std::size_t, std::less<>> method_index;
};

}  // namespace engine
