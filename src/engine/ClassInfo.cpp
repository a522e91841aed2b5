/*
 * Resolves property, method and class names by walking from a class up through its parents, so the
 * nearest declaration wins.
 */
#include "engine/ClassInfo.h"

namespace engine {

const PropertyInfo* ClassInfo::find_property(std::string_view property) const {
  for (const ClassInfo* c = this; c; c = c->parent) {
    auto it = c->property_index.find(property);
    // Points into the class's own vector, so declaring another property on that class may leave
    // the pointer dangling.
    if (it != c->property_index.end()) return &c->properties[it->second];
  }
  return nullptr;
}

const MethodInfo* ClassInfo::find_method(std::string_view method) const {
  for (const ClassInfo* c = this; c; c = c->parent) {
    auto it = c->method_index.find(method);
    if (it != c->method_index.end()) return &c->methods[it->second];
  }
  return nullptr;
}

bool ClassInfo::is_a(std::string_view class_name) const {
  for (const ClassInfo* c = this; c; c = c->parent) {
    if (c->name == class_name) return true;
  }
  return false;
}

std::vector<std::string> ClassInfo::property_names() const {
  std::vector<const ClassInfo*> chain;
  for (const ClassInfo* c = this; c; c = c->parent) chain.push_back(c);
  std::vector<std::string> names;
  // The chain runs from this class up, so it is read backwards: a Mover below Node gives "name",
  // then "speed".
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const PropertyInfo& p : (*it)->properties) names.push_back(p.name);
  }
  return names;
}

}  // namespace engine
