/*
 * Maps fighter classes to their art in a list that is searched in the order of first registration.
 */
#include "app/view/CharacterArt.h"

#include "sim/fighter/Fighter.h"

namespace app {

CharacterArtRegistry& CharacterArtRegistry::instance() {
  static CharacterArtRegistry registry;
  return registry;
}

void CharacterArtRegistry::add(const std::string& fighter_class, std::unique_ptr<CharacterArt> art) {
  if (fighter_class.empty() || !art) return;
  for (auto& [name, existing] : arts_) {
    if (name != fighter_class) continue;
    // Replacing keeps the entry's place in the search order but destroys the old art, so pointers
    // from find() must not be kept across it.
    existing = std::move(art);
    return;
  }
  arts_.emplace_back(fighter_class, std::move(art));
}

const CharacterArt* CharacterArtRegistry::find(const sim::Fighter& fighter) const {
  for (const auto& [name, art] : arts_)
    if (fighter.is_class(name)) return art.get();
  return nullptr;
}

}  // namespace app
