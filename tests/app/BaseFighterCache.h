#pragma once
// Every registered name as the base fighter's scene (the only fighter this layer has), so that the
// screens list them all and a match can be built from any pick.

#include <memory>
#include <string>

#include "app/core/Global.h"
#include "app/kit/Theme.h"
#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/SimLibrary.h"

namespace app::test {

inline constexpr const char* BASE_FIGHTER = "res://characters/BaseChar";

// Points every registered name of global at BASE_FIGHTER and fills its character cache at once; false
// when the refresh would not start.
inline bool cache_base_fighter(Global& global) {
  engine::ClassRegistry& classes = engine::ClassRegistry::global();
  sim::register_all_sim_classes(classes);
  static engine::ResourceTree resources(Theme::data_dir());
  static engine::SceneLoader scenes(resources, classes);
  sim::CharacterRegistry& registry = global.characters().registry();
  for (const auto& entry : registry.name_paths()) registry.add(entry.first, BASE_FIGHTER);
  return global.refresh_characters_cache(
      [](const std::string& path) {
        engine::SceneResult loaded = scenes.load(path);
        return loaded ? loaded.value() : std::shared_ptr<const engine::Scene>();
      },
      [](CharacterCache::Done next) { next(); }, [] {});
}

}  // namespace app::test
