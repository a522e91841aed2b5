#pragma once
// A match in a scene tree, started from a small test fighter scene (fixtures/TestFighter.json) that
// the registry knows as "Tester": "Wait" (endless, where the fighters start), "Walk" (8 ticks of
// forward force), "Super" (a super move, 20 ticks, freeze setting 15) and "Jab" (10 ticks, one hitbox
// starting at tick 3 with damage 50). The record of
// match_data() is valid and starts "Tester" against "Tester".

#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/FolderMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "engine/Variant.h"
#include "sim/SimTestSupport.h"
#include "sim/fighter/FighterClasses.h"
#include "sim/match/CharacterRegistry.h"
#include "sim/match/Game.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/SuperStateClasses.h"

namespace sim::test {

class GameWorld {
 public:
  static constexpr std::size_t MAX_FIXTURE_BYTES = 1u << 20;

  GameWorld() {
    register_classes();
    resources.mount(std::make_shared<engine::FolderMount>(STILLFRAME_SOURCE_DIR "/tests/sim/match/fixtures",
                                                          MAX_FIXTURE_BYTES));
    loader = std::make_unique<engine::SceneLoader>(resources);
    registry.add("Tester", "res://TestFighter");
    registry.add("NotAFighter", "res://NotAFighter");
    registry.add("Missing", "res://NoSuchScene");
    game = &tree.get_root().create_child<Game>("Game");
    game->scene_loader = loader.get();
    game->character_registry = &registry;
  }
  static void register_classes() {
    static std::once_flag once;
    std::call_once(once, [] {
      sim_registry();
      register_fighter_classes(engine::ClassRegistry::global());
      register_character_state_classes(engine::ClassRegistry::global());
      register_super_state_classes(engine::ClassRegistry::global());
    });
  }

  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  engine::ResourceTree resources;
  std::unique_ptr<engine::SceneLoader> loader;
  CharacterRegistry registry;
  engine::SceneTree tree;
  Game* game = nullptr;

  // A valid record: both sides "Tester", the given seed, a stage of half-width 1100.
  static engine::Dictionary match_data(std::int64_t seed = 7) {
    engine::Dictionary characters;
    characters.set(std::int64_t{1}, engine::Dictionary{{"name", "Tester"}});
    characters.set(std::int64_t{2}, engine::Dictionary{{"name", "Tester"}});
    return engine::Dictionary{{"selected_characters", characters}, {"seed", seed}, {"stage_width", 1100}};
  }

  GameStartResult start(const engine::Dictionary& record = match_data(), bool singleplayer = true) {
    return game->start_game(singleplayer, record);
  }
  // Starts with the record or fails the test.
  void start_ok(const engine::Dictionary& record = match_data()) {
    const GameStartResult result = start(record);
    ASSERT_TRUE(result.ok()) << result.error();
  }

  Fighter& p1() const { return *game->p1(); }
  Fighter& p2() const { return *game->p2(); }

  // Ticks the match, then ends the frame.
  void tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      game->tick();
      tree.end_frame();
    }
  }
  // A whole copy of the match next to it in the tree.
  Game& add_clone(bool ghost = false) {
    std::unique_ptr<Game> copy = ghost ? game->make_ghost_game() : game->clone_game();
    copy->set_name(ghost ? "Ghost" : "Clone");
    return static_cast<Game&>(*tree.get_root().add_child(std::move(copy)));
  }
};

}  // namespace sim::test
