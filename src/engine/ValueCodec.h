#pragma once
// How a C++ value of a property or method argument is read from a Variant (with the reason when it
// cannot be) and written back to one. The built-in kinds are here; higher layers add their own types
// (the simulation's fixed-point value) through ClassRegistry::add_kind.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/ClassInfo.h"
#include "engine/Expected.h"
#include "engine/Variant.h"

namespace engine {

template <typename V>
struct ValueCodec {
  PropertyKind kind = PropertyKind::Variant;
  std::string kind_name;  // the registered name of a custom kind
  std::string expected;   // "a whole number"
  // Fails with "expected ..., got ...".
  std::function<Expected<V>(const Variant&)> from;
  std::function<Variant(const V&)> to;
};

// What a value is, for messages: "a text", "a whole number", "null".
std::string describe_value(const Variant& value);

template <typename V>
struct BuiltinCodec : std::false_type {};

#define STILLFRAME_BUILTIN_CODEC(Type)         \
  template <>                                  \
  struct BuiltinCodec<Type> : std::true_type { \
    static ValueCodec<Type> get();             \
  };
STILLFRAME_BUILTIN_CODEC(bool)
STILLFRAME_BUILTIN_CODEC(int)
STILLFRAME_BUILTIN_CODEC(std::int64_t)
STILLFRAME_BUILTIN_CODEC(double)
STILLFRAME_BUILTIN_CODEC(std::string)
STILLFRAME_BUILTIN_CODEC(std::vector<std::string>)
STILLFRAME_BUILTIN_CODEC(Variant)
STILLFRAME_BUILTIN_CODEC(Dictionary)
STILLFRAME_BUILTIN_CODEC(Array)
STILLFRAME_BUILTIN_CODEC(Vector2)
STILLFRAME_BUILTIN_CODEC(Color)
#undef STILLFRAME_BUILTIN_CODEC

// Texts with a meaning: a checked resource path (or empty for none), and a method name (checked
// against the class tables by the scene loader, once the whole tree is known).
ValueCodec<std::string> resource_path_codec();
ValueCodec<std::string> method_name_codec(const std::string& owner_class);

}  // namespace engine
