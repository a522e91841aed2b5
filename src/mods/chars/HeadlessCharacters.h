#pragma once
// Custom fighters outside the game's window (stillframe-sim, tests): the archive scan run to its end,
// the registrations the mods' entry scripts made, and the fighters a match names loaded at once through
// the same prepare and publish steps as the game's load queue.

#include <filesystem>
#include <memory>

#include "engine/Expected.h"
#include "engine/Variant.h"
#include "mods/chars/CustomCharacters.h"
#include "mods/chars/ModArchiveScan.h"
#include "sim/match/CharacterRegistry.h"

namespace mods {
class ModLoader;
}

namespace mods::chars {

class HeadlessCharacters {
 public:
  // After the mods started (their entry scripts registered their fighters). All must outlive this.
  HeadlessCharacters(ModLoader& loader, engine::ResourceTree& tree, engine::SceneLoader& scenes,
                     const engine::ClassRegistry& classes, const std::filesystem::path& user_dir);

  CustomCharacters& registry() { return *registry_; }
  // The built-in fighters and every custom fighter loaded so far (name_paths).
  sim::CharacterRegistry& characters() { return characters_; }

  // Loads each custom fighter that the match data's selected_characters name; the load's error text
  // when one is unknown or fails.
  engine::Expected<void> load_for_match(const engine::Dictionary& match_data);

 private:
  sim::CharacterRegistry characters_;
  std::unique_ptr<CustomCharacters> registry_;
};

}  // namespace mods::chars
