#pragma once
// Helpers the registration files share: the editor's group headings of a class's settings, and
// enumerations as scenes give them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "engine/ClassRegistry.h"
#include "engine/Variant.h"

namespace sim {

// Group headings for scene authors: whole numbers that hold 0 and do nothing, so scenes that list
// them load.
template <typename T>
void add_group_markers(engine::ClassBuilder<T>& builder, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    builder.template property<std::int64_t>(
        name, [](const T&) { return std::int64_t{0}; }, [](T&, std::int64_t) {});
  }
}

// An enumeration in a scene: its member name, or its number in declaration order.
template <typename E, std::size_t N>
std::optional<E> enum_from(const engine::Variant& v, const std::array<std::string_view, N>& names) {
  if (v.is_int() && v.as_int() >= 0 && v.as_int() < static_cast<std::int64_t>(N)) {
    return static_cast<E>(v.as_int());
  }
  if (v.is_string()) {
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] == v.as_string()) return static_cast<E>(i);
    }
  }
  return std::nullopt;
}

}  // namespace sim
