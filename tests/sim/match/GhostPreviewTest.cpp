// The ghost preview over a real match of two base fighters: what it plays, what it marks, how it is
// paced, and that the live match never feels it.

#include "sim/match/GhostPreview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/SimTestSupport.h"
#include "sim/match/FrameDriver.h"
#include "sim/replay/ReplayManager.h"
#include "sim/state/ObjectState.h"

namespace sim::test {
namespace {

constexpr std::int64_t DASH_LENGTH = 20;  // DashForward of the base fighter: ready on its last tick

class GhostPreviewTest : public ::testing::Test {
 protected:
  GhostPreviewTest()
      : resources(STILLFRAME_DATA_DIR),
        loader(resources, registry()),
        replays(std::filesystem::temp_directory_path()) {
    auto made = std::make_unique<Game>("Game");
    made->scene_loader = &loader;
    made->replay_manager = &replays;
    live = static_cast<Game*>(tree.get_root().add_child(std::move(made)));
    const engine::Dictionary character{{"name", "res://characters/BaseChar"}};
    const GameStartResult started = live->start_game(
        true, engine::Dictionary{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                                 {"seed", 11},
                                 {"stage_width", 1100},
                                 {"game_length", 1200}});
    EXPECT_TRUE(started.ok()) << started.error();
    for (int frame = 0; frame < 5; ++frame) {
      driver.physics_frame(*live);
      tree.end_frame();
    }
  }

  static engine::ClassRegistry& registry() {
    sim_registry();
    register_all_sim_classes(engine::ClassRegistry::global());
    return engine::ClassRegistry::global();
  }

  // The pacing tests count the ghost's own steps: a hold that opens a turn every few ticks would stop
  // them at the first readiness, so both live fighters' "Wait" runs on without a length here.
  void hold_without_turns() {
    for (std::int64_t side = 1; side <= 2; ++side) {
      auto* wait = dynamic_cast<ObjectState*>(live->get_player(side)->get_state("Wait"));
      ASSERT_NE(wait, nullptr);
      wait->endless = true;
    }
  }

  std::unique_ptr<GhostPreview> preview(std::optional<GhostChoice> p1, std::optional<GhostChoice> p2,
                                        GhostOptions options = {}) {
    return std::make_unique<GhostPreview>(*live, tree.get_root(), std::array{std::move(p1), std::move(p2)},
                                          options);
  }

  // Physics frames until the side is ready; the frames it took.
  static int frames_until_ready(GhostPreview& ghost, std::int64_t side) {
    int frames = 0;
    while (!ghost.ghost_actionable(side) && !ghost.finished() && frames < 1000) {
      ghost.physics_frame();
      ++frames;
    }
    return frames;
  }

  engine::SceneTree tree;
  engine::ResourceTree resources;
  engine::SceneLoader loader;
  ReplayManager replays;
  FrameDriver driver;
  Game* live = nullptr;
};

const GhostChoice DASH{"DashForward", {}, {}};
// Both fighters keep standing: neither becomes ready again, so the ghost runs without holds.
const GhostChoice WAIT_ON{"Continue", {}, {}};

TEST_F(GhostPreviewTest, TheGhostPlaysTheChoiceAheadAndTheLiveMatchFeelsNothing) {
  const auto live_before = match_state_hashes(*live);
  const engine::Dictionary frames_before = live->replay_frames.duplicate(true);
  const std::size_t events_before = live->events().size();

  std::unique_ptr<GhostPreview> ghost = preview(DASH, std::nullopt);
  ASSERT_TRUE(ghost->choice_error(1).empty()) << ghost->choice_error(1);
  EXPECT_TRUE(ghost->game().is_ghost);
  ghost->run_to_end(&tree);

  EXPECT_TRUE(ghost->finished());
  EXPECT_EQ(ghost->ghost_simulated_ticks(), Game::GHOST_FRAMES + 1);
  EXPECT_EQ(ghost->game().current_tick, live->current_tick + Game::GHOST_FRAMES + 1);
  EXPECT_NE(ghost->game().p1()->get_pos().x, live->p1()->get_pos().x);
  // Nothing recorded, presented or changed on the live side.
  EXPECT_TRUE(ghost->game().events().empty());
  EXPECT_EQ(highest_tick(ghost->game().replay_frames, 1), highest_tick(frames_before, 1));
  EXPECT_EQ(match_state_hashes(*live), live_before);
  EXPECT_EQ(live->replay_frames, frames_before);
  EXPECT_EQ(live->events().size(), events_before);
}

TEST_F(GhostPreviewTest, AGhostGoesOnExactlyAsACloneOfTheLiveMatchGivenTheSameAction) {
  std::unique_ptr<GhostPreview> ghost = preview(DASH, std::nullopt);
  std::unique_ptr<Game> copy = live->clone_game();
  copy->set_name("Twin");
  auto* twin = static_cast<Game*>(tree.get_root().add_child(std::move(copy)));
  ASSERT_TRUE(twin->p1()->on_action_selected("DashForward"));
  for (std::int64_t tick = 1; tick <= 60; ++tick) {
    while (ghost->ghost_simulated_ticks() < tick) ghost->physics_frame();
    twin->simulate_one_tick();
    ASSERT_EQ(match_state_hashes(ghost->game()), match_state_hashes(*twin)) << "tick " << tick;
    tree.end_frame();
  }
  tree.get_root().remove_child(*twin);
}

TEST_F(GhostPreviewTest, AReadyFighterIsMarkedAndHoldsTheGhostStill) {
  struct Case {
    bool freeze_on_my_turn;
    std::int64_t hold_frames;
  };
  for (const Case& c : {Case{true, Game::GHOST_ACTIONABLE_FREEZE_TICKS}, Case{false, 1}}) {
    SCOPED_TRACE(c.freeze_on_my_turn);
    std::unique_ptr<GhostPreview> ghost =
        preview(DASH, std::nullopt, {.ghost_speed = 2, .ghost_freeze = c.freeze_on_my_turn});
    bool my_turn = false;
    while (!ghost->ghost_actionable(1) && !ghost->finished())
      my_turn = ghost->physics_frame().my_turn || my_turn;
    ASSERT_TRUE(ghost->ghost_actionable(1));
    EXPECT_TRUE(my_turn);
    const GhostMarks& marks = ghost->marks(1);
    ASSERT_TRUE(marks.ready_tick.has_value());
    EXPECT_EQ(*marks.ready_tick, ghost->ghost_simulated_ticks());
    EXPECT_LE(*marks.ready_tick, DASH_LENGTH);
    EXPECT_EQ(ghost->game().p1()->ghost_ready_tick, engine::Variant(*marks.ready_tick));
    EXPECT_EQ(marks.actionable_label, "Ready\nin " + std::to_string(ghost->game().p1()->turn_frames) + "f");

    // The hold: no tick for that many frames, then the afterimage.
    const std::int64_t held_at = ghost->ghost_simulated_ticks();
    for (std::int64_t frame = 1; frame < c.hold_frames; ++frame)
      EXPECT_FALSE(ghost->physics_frame().make_afterimage);
    EXPECT_TRUE(ghost->physics_frame().make_afterimage);
    EXPECT_EQ(ghost->ghost_simulated_ticks(), held_at);
    EXPECT_EQ(ghost->physics_frame().simulated, 1);
  }
}

TEST_F(GhostPreviewTest, GhostSpeedsPaceTheSteps) {
  hold_without_turns();
  // Quarter speed: steps 0, 4, 8, ... simulate.
  std::unique_ptr<GhostPreview> slow = preview(WAIT_ON, WAIT_ON, {.ghost_speed = 1, .ghost_freeze = false});
  std::string simulated;
  for (int frame = 0; frame < 9; ++frame) simulated += slow->physics_frame().simulated ? "x" : ".";
  EXPECT_EQ(simulated, "x...x...x");

  // Triple speed at 30 frames a second: the cap allows 4 steps a frame, not 6.
  std::unique_ptr<GhostPreview> fast = preview(WAIT_ON, WAIT_ON, {.ghost_speed = 4, .ghost_freeze = false});
  EXPECT_EQ(fast->physics_frame().simulated, 0);  // fast speeds step in the render frame
  EXPECT_EQ(fast->render_frame(33'333).simulated, 4);
  EXPECT_EQ(fast->render_frame(33'333).simulated, 4);
  // Double speed at 60 frames a second: two a frame.
  std::unique_ptr<GhostPreview> double_speed =
      preview(WAIT_ON, WAIT_ON, {.ghost_speed = 3, .ghost_freeze = false});
  std::int64_t ticks = 0;
  for (int frame = 0; frame < 30; ++frame) ticks += double_speed->render_frame(16'667).simulated;
  EXPECT_EQ(ticks, 60);
}

TEST_F(GhostPreviewTest, AFinishedGhostReportsItOnEverySimulatingStep) {
  hold_without_turns();
  std::unique_ptr<GhostPreview> ghost = preview(WAIT_ON, WAIT_ON, {.ghost_speed = 2, .ghost_freeze = false});
  int finished_steps = 0;
  for (int step = 0; step < Game::GHOST_FRAMES + 3; ++step)
    finished_steps += ghost->ghost_tick().finished ? 1 : 0;
  EXPECT_EQ(finished_steps, 3);
}

TEST_F(GhostPreviewTest, ARefusedChoiceIsReportedAndLeftOut) {
  std::unique_ptr<GhostPreview> ghost = preview(GhostChoice{"NoSuchMove", {}, {}}, DASH);
  EXPECT_FALSE(ghost->choice_error(1).empty());
  EXPECT_TRUE(ghost->choice_error(2).empty());
  EXPECT_TRUE(ghost->game().p1()->queued_action.empty());
  EXPECT_EQ(ghost->game().p2()->queued_action, "DashForward");
}

TEST_F(GhostPreviewTest, NoPreviewRunsWithoutPredictionOrDuringPlayback) {
  EXPECT_TRUE(GhostPreview::may_preview(*live));
  live->prediction_enabled = false;
  EXPECT_FALSE(GhostPreview::may_preview(*live));
  live->prediction_enabled = true;
  replays.playback = true;
  EXPECT_FALSE(GhostPreview::may_preview(*live));
}

}  // namespace
}  // namespace sim::test
