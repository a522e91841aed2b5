/*
 * Maps declarations to maker functions; make looks one up and calls it for a new part at each
 * request.
 */
#include "app/hud/PlayerInfoRegistry.h"

#include <utility>

#include "app/hud/PlayerInfoContent.h"

namespace app {

PlayerInfoRegistry& PlayerInfoRegistry::instance() {
  static PlayerInfoRegistry registry;
  return registry;
}

void PlayerInfoRegistry::add(const std::string& declaration, Maker maker) {
  // An empty maker would throw when make calls it, and an empty declaration has to keep meaning no
  // part.
  if (declaration.empty() || !maker) return;
  makers_.insert_or_assign(declaration, std::move(maker));
}

bool PlayerInfoRegistry::has(std::string_view declaration) const {
  return makers_.find(declaration) != makers_.end();
}

PlayerInfoContent* PlayerInfoRegistry::make(std::string_view declaration) const {
  const auto it = makers_.find(declaration);
  return it == makers_.end() ? nullptr : it->second();
}

}  // namespace app
