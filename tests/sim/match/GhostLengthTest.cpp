// How far the ghost plays ahead, in ticks the live match would play: the preview is read by players
// counting frames, so its length is pinned as a number here rather than through the constant.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/SimTestSupport.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/GhostPreview.h"
#include "sim/replay/ReplayManager.h"
#include "sim/state/ObjectState.h"

namespace sim::test {
namespace {

// Starts a real two-fighter match, runs it for five frames, then builds a ghost from it and counts
// the ticks the ghost simulates until it reports finished. One test steps the ghost by hand to
// find the exact tick on which it ends, the other lets it run through in one call. Both compare
// the ghost's own tick counter with that of the live match, which stands still meanwhile.
class GhostLengthTest : public ::testing::Test {
 protected:
  GhostLengthTest() : resources(STILLFRAME_DATA_DIR), loader(resources, registry()) {
    auto made = std::make_unique<Game>("Game");
    // Both pointers refer to fixture members and are set before start_game runs.
    made->scene_loader = &loader;
    made->replay_manager = &replays;
    live = static_cast<Game*>(tree.get_root().add_child(std::move(made)));
    const engine::Dictionary character{{"name", "res://characters/BaseChar"}};
    const GameStartResult started = live->start_game(
        true, engine::Dictionary{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                                 {"seed", 3},
                                 {"stage_width", 1100},
                                 {"game_length", 1200}});
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(started.ok()) << started.error();
    for (int frame = 0; frame < 5; ++frame) {
      driver.physics_frame(*live);
      tree.end_frame();
    }
  }

  static engine::ClassRegistry& registry() {
    sim_registry();
    // gtest builds a new fixture for each test, so this registration repeats on the same global
    // registry.
    register_all_sim_classes(engine::ClassRegistry::global());
    return engine::ClassRegistry::global();
  }

  engine::SceneTree tree;
  engine::ResourceTree resources;
  engine::SceneLoader loader;
  ReplayManager replays{std::filesystem::temp_directory_path()};
  FrameDriver driver;
  // Not owned: the tree's root holds the match.
  Game* live = nullptr;
};

TEST_F(GhostLengthTest, TheGhostPlaysNinetyTicksAndFinishesOnTheNinetyFirst) {
  // Both keep standing in a "Wait" without a length, so no readiness hold interrupts the steps.
  for (std::int64_t side = 1; side <= 2; ++side) {
    auto* wait = dynamic_cast<ObjectState*>(live->get_player(side)->get_state("Wait"));
    ASSERT_NE(wait, nullptr);
    wait->endless = true;
  }
  const GhostChoice stand{"Continue", {}, {}};
  GhostPreview ghost(*live, tree.get_root(), {stand, stand});
  const std::int64_t start = live->current_tick;
  for (int step = 1; step <= 90; ++step) {
    const GhostEvents events = ghost.ghost_tick();
    // A held step would simulate 0 ticks and fail here, naming the step.
    ASSERT_EQ(events.simulated, 1) << "step " << step;
    ASSERT_FALSE(events.finished) << "step " << step;
  }
  EXPECT_FALSE(ghost.finished());
  EXPECT_EQ(ghost.game().current_tick, start + 90);

  // Step 91 still simulates a tick, so the counter ends at start + 91, not start + 90.
  const GhostEvents last = ghost.ghost_tick();
  EXPECT_TRUE(last.finished);
  EXPECT_TRUE(ghost.finished());
  EXPECT_EQ(ghost.ghost_simulated_ticks(), 91);
  EXPECT_EQ(ghost.game().current_tick, start + 91);
}

TEST_F(GhostLengthTest, ARunToTheEndPlaysTheSameNinetyOneTicks) {
  const GhostChoice dash{"DashForward", {}, {}};
  GhostPreview ghost(*live, tree.get_root(), {dash, std::nullopt});
  const GhostEvents events = ghost.run_to_end(&tree);
  EXPECT_TRUE(events.finished);
  // The sum over the whole run; frames spent holding a ready fighter add no ticks.
  EXPECT_EQ(events.simulated, 91);
  EXPECT_EQ(ghost.game().current_tick, live->current_tick + 91);
}

}  // namespace
}  // namespace sim::test
