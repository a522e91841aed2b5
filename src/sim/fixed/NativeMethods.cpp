/*
 * Copies named properties from one engine object to another through the generic get and set calls,
 * with is_plain as the filter between them. A name that fails is logged and passed over, so one
 * bad property never holds back those after it.
 */
#include "sim/fixed/NativeMethods.h"

#include "engine/Log.h"

namespace sim {

bool NativeMethods::is_plain(const engine::Variant& value) {
  using T = engine::Variant::Type;
  switch (value.type()) {
    case T::Bool:
    case T::Int:
    case T::Real:
    case T::String:
    case T::Color:
    case T::Vector2:
      return true;
    default:
      return false;
  }
}

bool NativeMethods::copy_state(const engine::Object& src, engine::Object& dst,
                               const std::vector<std::string>& names) {
  bool all = true;
  for (const std::string& name : names) {
    const engine::Variant value = src.get(name);
    // Containers would end up shared between the live object and its copy; they are not ours to copy.
    if (!is_plain(value)) {
      engine::log_warning("NativeMethods", "skipped \"" + name + "\" of " + src.class_name() + ": value is " +
                                               engine::Variant::type_name(value.type()) +
                                               ", not a plain value");
      all = false;
      continue;
    }
    // A refusal lowers the result but undoes nothing: properties set earlier in the loop stay on
    // dst.
    if (!dst.set(name, value)) {
      engine::log_warning("NativeMethods", dst.class_name() + " refused property \"" + name + "\"");
      all = false;
    }
  }
  return all;
}

}  // namespace sim
