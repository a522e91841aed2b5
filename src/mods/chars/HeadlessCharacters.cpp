/*
 * Gives a program without a window the custom fighters: it sets up the registry with the asset
 * import, waits for the archive scan, and loads the fighters a match names on the calling thread.
 * The constructor must finish first, since fighters are registered only once the scan results are
 * in.
 */
#include "mods/chars/HeadlessCharacters.h"

#include <chrono>
#include <thread>

#include "engine/ClassRegistry.h"
#include "mods/ModLoader.h"
#include "mods/chars/import/CharImportStep.h"

namespace mods::chars {

HeadlessCharacters::HeadlessCharacters(ModLoader& loader, engine::ResourceTree& tree, engine::SceneLoader& scenes,
                                       const engine::ClassRegistry& classes, const std::filesystem::path& user_dir) {
  CustomCharactersConfig config;
  // The registry keeps these pointers, so the tree, scenes and classes must outlive this object.
  config.tree = &tree;
  config.scenes = &scenes;
  config.characters = &characters_;
  config.classes = &classes;
  // Converted into the user folder's cache as the game does; no image decoder here (PNG only).
  ImportConfig import;
  import.user_dir = user_dir;
  config.import = make_import_step(std::move(import));
  registry_ = std::make_unique<CustomCharacters>(std::move(config));

  ModArchiveScan scan;
  ScanConfig scan_config;
  scan_config.zip_files = loader._modZipFiles;
  scan_config.cache_dir = user_dir / "char_cache";
  // Holds the loader by reference; the wait below lasts until the scan has ended and joined.
  scan_config.hash_file = [&loader](const std::filesystem::path& path) { return loader._hash_file(path); };
  scan.start(std::move(scan_config));
  while (!scan.poll() || !scan.joined()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Runs the registrations that waited for the scan, so char_index_for can find them afterwards.
  registry_->set_scan_results(scan.results());
}

// Match data without selected characters counts as success. If side 2 fails, a fighter loaded for
// side 1 stays loaded.
engine::Expected<void> HeadlessCharacters::load_for_match(const engine::Dictionary& match_data) {
  const engine::Variant& selected = match_data.get("selected_characters");
  if (!selected.is_dictionary()) return {};
  for (std::int64_t side = 1; side <= 2; ++side) {
    // Sides are keyed by number in match data, by text in a JSON file.
    const engine::Dictionary& sides = selected.as_dictionary();
    const engine::Variant* found = sides.find(engine::Variant(side));
    if (!found) found = sides.find(engine::Variant(std::to_string(side)));
    if (!found) continue;
    const engine::Variant& pick = *found;
    if (!pick.is_dictionary()) continue;
    const engine::Variant& name = pick.as_dictionary().get("name");
    // Built-in fighters lack the "F-" prefix and need no loading.
    if (!name.is_string() || !isCustomChar(name.as_string())) continue;
    const std::optional<std::size_t> index = registry_->char_index_for(name.as_string());
    if (!index) return engine::fail("no mod registers the custom fighter \"" + name.as_string() + "\"");
    const std::string& id = registry_->charIds[*index];
    if (std::find(registry_->loadedChars.begin(), registry_->loadedChars.end(), id) != registry_->loadedChars.end())
      continue;
    if (!registry_->load_now(*index).empty()) {
      // A copy, kept in a local so that find and end refer to the same map.
      const auto errors = registry_->errorMessage();
      const auto it = errors.find(id);
      return engine::fail(it != errors.end() ? it->second : "the custom fighter \"" + id + "\" did not load");
    }
  }
  return {};
}

}  // namespace mods::chars
