#pragma once
// A started UI manager on a 640 x 360 screen whose character cache holds every registered name,
// each one the base fighter's scene (the only fighter this layer has), so screens list them all and
// a match can be built from any of them.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../UiFixture.h"
#include "app/ui/Theme.h"
#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/SimLibrary.h"

namespace app::test {

class MenuFixture : public UiFixture {
 protected:
  static constexpr const char* BASE_FIGHTER = "res://characters/BaseChar";

  void SetUp() override {
    UiFixture::SetUp();
    engine::ClassRegistry& classes = engine::ClassRegistry::global();
    sim::register_all_sim_classes(classes);
    resources_ = std::make_unique<engine::ResourceTree>(Theme::data_dir());
    scenes_ = std::make_unique<engine::SceneLoader>(*resources_, classes);
    sim::CharacterRegistry& registry = global_->characters().registry();
    const std::vector<sim::CharacterRegistry::Entry> names = registry.name_paths();
    for (const auto& entry : names) registry.add(entry.first, BASE_FIGHTER);
    const bool started = global_->refresh_characters_cache(
        [this](const std::string& path) {
          engine::SceneResult loaded = scenes_->load(path);
          return loaded ? loaded.value() : std::shared_ptr<const engine::Scene>();
        },
        [](CharacterCache::Done next) { next(); }, [] {});
    ASSERT_TRUE(started);
    ASSERT_EQ(global_->characters().characters_cache().size(), names.size());
  }

  std::unique_ptr<engine::ResourceTree> resources_;
  std::unique_ptr<engine::SceneLoader> scenes_;
};

}  // namespace app::test
