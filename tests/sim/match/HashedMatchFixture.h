#pragma once
// Seeded matches of one overlay fighter ("res://characters/Brawler") whose every tick's state hash is
// recorded as the tick leaves it, whoever drives the match. The tests choose the moves themselves.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/SimTestSupport.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace sim::test {

using HashTrace = std::vector<std::pair<std::int64_t, std::uint32_t>>;

class TickHashes : public GameHooks {
 public:
  explicit TickHashes(HashTrace* out) : out_(out) {}
  void post_tick() override { out_->emplace_back(game->current_tick, match_state_hash(*game)); }

 private:
  HashTrace* out_;
};

class HashedMatchFixture : public ::testing::Test {
 protected:
  // `brawler` is the scene text of "characters/Brawler.json".
  explicit HashedMatchFixture(const char* brawler)
      : resources(STILLFRAME_DATA_DIR),
        overlay(std::make_shared<engine::MemoryMount>()),
        loader(resources, classes()),
        replays(std::filesystem::temp_directory_path()) {
    overlay->add("characters/Brawler.json", brawler);
    resources.mount(overlay);
  }

  static engine::ClassRegistry& classes() {
    sim_registry();
    register_all_sim_classes(engine::ClassRegistry::global());
    return engine::ClassRegistry::global();
  }

  // The record of a Brawler mirror on the usual small stage.
  static engine::Dictionary match_record(std::int64_t seed) {
    const engine::Dictionary character{{"name", "res://characters/Brawler"}};
    return engine::Dictionary{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                              {"seed", seed},
                              {"stage_width", 1100},
                              {"char_distance", 70},
                              {"game_length", 400}};
  }

  // Replaces the match in the tree with a started one from the record, its hashes going to trace.
  Game& new_match(const engine::Dictionary& record, HashTrace* trace) {
    if (game) tree.get_root().remove_child(*game);
    auto made = std::make_unique<Game>("Game");
    made->scene_loader = &loader;
    made->replay_manager = &replays;
    made->set_hooks(std::make_unique<TickHashes>(trace));
    game = static_cast<Game*>(tree.get_root().add_child(std::move(made)));
    const GameStartResult started = game->start_game(true, record);
    EXPECT_TRUE(started.ok()) << started.error();
    return *game;
  }

  engine::SceneTree tree;
  engine::ResourceTree resources;
  std::shared_ptr<engine::MemoryMount> overlay;
  engine::SceneLoader loader;
  ReplayManager replays;
  Game* game = nullptr;
};

}  // namespace sim::test
