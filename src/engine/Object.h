#pragma once
// Base of everything the class registry can build: properties readable and settable by name. Simulated
// objects, states and hitboxes derive from it (through the node tree).

#include <string>
#include <string_view>
#include <vector>

#include "engine/Variant.h"

namespace engine {

class Object {
 public:
  virtual ~Object() = default;
  // The name of the registered class (for messages and scene files).
  virtual std::string class_name() const = 0;
  // Names of the properties this object exposes, in declaration order (base classes first).
  virtual std::vector<std::string> property_names() const = 0;
  // The property's value; nil when there is no such property.
  virtual Variant get(std::string_view name) const = 0;
  // Sets the property; false (and no change) when the name is unknown or the value has the wrong type.
  virtual bool set(std::string_view name, const Variant& value) = 0;
};

}  // namespace engine
