#pragma once
// The node classes that scenes, match settings and mods may name: one short declaration per class,
//
//   registry.add_class<Mover, Node>("Mover")
//       .property("speed", &Mover::speed)
//       .method("stop", &Mover::stop);
//
// Properties take their kind from the member's type (truth value, whole number, real, text, list of
// texts, Variant, Dictionary, Array, Vector2, Color, or a kind added with add_kind); methods can be
// called by name with an argument list whose length is checked. Classes are registered at start-up,
// parents before children, and the tables do not change afterwards.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/ClassInfo.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ValueCodec.h"

namespace engine {

template <typename T>
class ClassBuilder;

class ClassRegistry {
 public:
  // Knows "Node" (with its property "name") from the start.
  ClassRegistry();
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

  // The registry of the running game; nodes made without a registry look their class up here.
  static ClassRegistry& global();

  // Registers T under name, below its registered parent class Parent. A taken name or type, or a
  // parent that is not registered, is refused with a logged error (the builder then does nothing).
  template <typename T, typename Parent = Node>
  ClassBuilder<T> add_class(std::string name);

  // A value type of a higher layer, usable as a property or argument type from then on. expected
  // describes a valid value for messages ("a decimal value"); from answers nothing for invalid input.
  template <typename V>
  bool add_kind(std::string name, std::string expected, std::function<std::optional<V>(const Variant&)> from,
                std::function<Variant(const V&)> to);

  const ClassInfo* find(std::string_view name) const;
  const ClassInfo* find(std::type_index type) const;
  // A new node of the class, tied to this registry's tables; null for unknown classes and classes
  // that cannot be made on their own.
  std::unique_ptr<Node> create(std::string_view name) const;
  // In registration order.
  std::vector<std::string> class_names() const;

  // The codec of a property or argument type; empty when the type has no kind.
  template <typename V>
  std::optional<ValueCodec<V>> codec() const;

 private:
  struct CustomKind {
    std::string name;
    std::string expected;
    std::function<bool(const Variant&, void*)> from;
    std::function<Variant(const void*)> to;
  };

  ClassInfo* insert(std::string name, const ClassInfo* parent, std::type_index type);
  static void bind(Node& node, const ClassInfo* info) { node.class_info_ = info; }

  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::map<std::string, ClassInfo*, std::less<>> by_name_;
  std::map<std::type_index, ClassInfo*> by_type_;
  std::map<std::type_index, CustomKind> kinds_;
};

}  // namespace engine

#include "engine/ClassBuilder.h"

namespace engine {

template <typename T, typename Parent>
ClassBuilder<T> ClassRegistry::add_class(std::string name) {
  static_assert(std::is_base_of_v<Node, T>, "registered classes are nodes");
  static_assert(std::is_base_of_v<Parent, T>, "a class derives from its registered parent");
  static_assert(std::is_same_v<typename T::node_type, T>,
                "a node class needs STILLFRAME_NODE(Type) so that its clones keep their class");
  const ClassInfo* parent = find(std::type_index(typeid(Parent)));
  if (!parent) {
    log_error("ClassRegistry", "class \"" + name + "\": its parent class is not registered");
    return ClassBuilder<T>(*this, nullptr);
  }
  ClassInfo* info = insert(std::move(name), parent, std::type_index(typeid(T)));
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    if (info) {
      info->create = [info]() -> std::unique_ptr<Node> {
        auto node = std::make_unique<T>();
        bind(*node, info);
        return node;
      };
    }
  }
  return ClassBuilder<T>(*this, info);
}

template <typename V>
bool ClassRegistry::add_kind(std::string name, std::string expected,
                             std::function<std::optional<V>(const Variant&)> from,
                             std::function<Variant(const V&)> to) {
  if (BuiltinCodec<V>::value || kinds_.count(std::type_index(typeid(V))) || !from || !to) {
    log_error("ClassRegistry", "kind \"" + name + "\" is already known or incomplete");
    return false;
  }
  CustomKind kind;
  kind.name = std::move(name);
  kind.expected = std::move(expected);
  kind.from = [from = std::move(from)](const Variant& v, void* out) {
    std::optional<V> value = from(v);
    if (!value) return false;
    *static_cast<V*>(out) = std::move(*value);
    return true;
  };
  kind.to = [to = std::move(to)](const void* value) { return to(*static_cast<const V*>(value)); };
  kinds_.emplace(std::type_index(typeid(V)), std::move(kind));
  return true;
}

template <typename V>
std::optional<ValueCodec<V>> ClassRegistry::codec() const {
  if constexpr (BuiltinCodec<V>::value) {
    return BuiltinCodec<V>::get();
  } else {
    auto it = kinds_.find(std::type_index(typeid(V)));
    if (it == kinds_.end()) return std::nullopt;
    const CustomKind& kind = it->second;
    ValueCodec<V> codec;
    codec.kind = PropertyKind::Custom;
    codec.kind_name = kind.name;
    codec.expected = kind.expected;
    codec.from = [kind](const Variant& v) -> Expected<V> {
      V value{};
      if (kind.from(v, &value)) return value;
      return fail("expected " + kind.expected + ", got " + describe_value(v));
    };
    codec.to = [kind](const V& value) { return kind.to(&value); };
    return codec;
  }
}

}  // namespace engine
