#pragma once
// Property copier for ghost copies of states and hitboxes: copies plain values by name.

#include <string>
#include <vector>

#include "engine/Object.h"

namespace sim {

class NativeMethods {
 public:
  // Sets each named property of dst to src's value. Only plain values are copied (truth values, whole
  // numbers, reals, texts, colours, 2D vectors); a name whose value is anything else, or that dst
  // refuses, is skipped with a warning. Returns true when every name was copied.
  static bool copy_state(const engine::Object& src, engine::Object& dst,
                         const std::vector<std::string>& names);
  // True for the kinds of value copy_state copies.
  static bool is_plain(const engine::Variant& value);
};

}  // namespace sim
