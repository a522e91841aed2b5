#include "tools/ModsCommand.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "characters/CharacterClasses.h"
#include "engine/ClassRegistry.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "mods/ModLoader.h"
#include "mods/ModSession.h"
#include "mods/ModsFolder.h"
#include "mods/chars/ExampleFighter.h"
#include "mods/chars/HeadlessCharacters.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: stillframe-sim [--mods DIR] mods list\n"
    "       stillframe-sim mods example-fighter OUT.zip\n";

void line(std::ostream& out, const std::string& package, const std::string& name, const std::string& status,
          const std::string& reason) {
  engine::Dictionary row{
      {"package", fs::path(package).filename().string()}, {"name", name}, {"status", status}};
  if (!reason.empty()) row.set("reason", reason);
  out << engine::to_json_text(row) << "\n";
}

}  // namespace

// One JSON line per mod and per package left out: the started mods in load order, then the mods
// that did not start, then the mod folders and packages refused before they became mods. The gates
// are the game's business: the list loads whatever the folder holds, with the player's disabled list.
int run_mods_command(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 2 && args[0] == "example-fighter") {
    if (engine::Expected<void> written = mods::chars::write_example_fighter(args[1]); !written) {
      err << "mods example-fighter: " << args[1] << ": " << written.error() << "\n";
      return 1;
    }
    out << engine::to_json_text(engine::Dictionary{{"written", args[1]}}) << "\n";
    return 0;
  }
  if (args.size() != 1 || args[0] != "list") {
    err << kUsage;
    return 2;
  }
  // Over the game's data, as a match sees it: a package that breaks a game scene is refused here too.
  engine::ResourceTree tree(STILLFRAME_DATA_DIR);
  // The game's hook surfaces, so a mod whose entry script extends them starts here as it does there.
  engine::ClassRegistry& registry = engine::ClassRegistry::global();
  characters::register_character_classes(registry);
  mods::ModSessionOptions options;
  const fs::path options_user_dir = engine::user_data_dir();
  options.user_dir = options_user_dir;
  options.mods_dir = mods::mods_folder();
  options.tree = &tree;
  options.registry = &registry;
  mods::ModSession session(std::move(options));
  session.load();
  mods::ModLoader& loader = session.loader();

  for (const mods::ModRecordPtr& record : loader.active_mods)
    line(out, record->package, record->name(), "loaded", "");
  for (const mods::ModRecordPtr& record : loader.all_mods) {
    if (std::find(loader.active_mods.begin(), loader.active_mods.end(), record) != loader.active_mods.end())
      continue;
    std::string reason = "not started";
    if (loader.disabled_mod_names.count(record->name())) reason = "disabled";
    if (auto it = loader.mods_w_missing_depend.find(record->friendly_name());
        it != loader.mods_w_missing_depend.end()) {
      reason = "Missing Dependency: [";
      for (std::size_t i = 0; i < it->second.size(); ++i) reason += (i ? ", " : "") + it->second[i];
      reason += "]";
    }
    if (auto it = loader.mods_w_load_errors.find(record->name()); it != loader.mods_w_load_errors.end())
      reason = it->second;
    line(out, record->package, record->name(), "refused", reason);
  }
  for (const auto& [name, present] : loader.mergedModsDetected) {
    if (present) line(out, loader.zips_by_name[name], name, "refused", "merged into the game");
  }
  for (const mods::ModLoader::RefusedMod& mod : loader.refused_mods)
    line(out, mod.path, "", "refused", mod.reason);
  for (const mods::RefusedPackage& package : loader.refused_packages)
    line(out, package.path, "", "refused", package.reason);
  // The fighters the started mods registered, with the ids matches and replays name them by.
  engine::SceneLoader scenes(tree, registry);
  mods::chars::HeadlessCharacters fighters(loader, tree, scenes, registry, options_user_dir);
  const mods::chars::CustomCharacters& custom = fighters.registry();
  for (std::size_t i = 0; i < custom.charList.size(); ++i) {
    const std::string& id = custom.charIds[i];
    out << engine::to_json_text(engine::Dictionary{{"fighter", id},
                                                   {"name", custom.charList[i].name},
                                                   {"folder", custom.name_to_folder.at(id)},
                                                   {"scene", custom.charList[i].scene_path}})
        << "\n";
  }
  return 0;
}

}  // namespace tools
