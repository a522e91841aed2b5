// Giving up a match of two base fighters: who may choose the forfeit move, and what choosing it does
// to the fighter, the match and its end.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/SimTestSupport.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace sim::test {
namespace {

engine::ClassRegistry& classes() {
  sim_registry();
  register_all_sim_classes(engine::ClassRegistry::global());
  return engine::ClassRegistry::global();
}

class ForfeitTest : public ::testing::Test {
 protected:
  ForfeitTest()
      : resources(STILLFRAME_DATA_DIR),
        loader(resources, classes()),
        replays(std::filesystem::temp_directory_path()) {}

  // A match of two base fighters watched by this viewer, stopped with the first turn open for both.
  Game& open_match(const PresentationSession& viewer) {
    auto made = std::make_unique<Game>("Game");
    made->scene_loader = &loader;
    made->replay_manager = &replays;
    made->presentation_session = viewer;
    game = static_cast<Game*>(tree.get_root().add_child(std::move(made)));
    const engine::Dictionary character{{"name", "res://characters/BaseChar"}};
    const GameStartResult started = game->start_game(
        true, engine::Dictionary{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                                 {"seed", 3},
                                 {"stage_width", 1100},
                                 {"game_length", 600}});
    EXPECT_TRUE(started.ok()) << started.error();
    for (int i = 0; i < 10 && !(game->p1_turn && game->p2_turn); ++i) frame();
    EXPECT_TRUE(game->p1_turn && game->p2_turn);
    return *game;
  }
  void frame() {
    driver.physics_frame(*game);
    tree.end_frame();
  }

  engine::SceneTree tree;
  engine::ResourceTree resources;
  engine::SceneLoader loader;
  ReplayManager replays;
  FrameDriver driver;
  Game* game = nullptr;
};

TEST_F(ForfeitTest, TheForfeitMoveIsTakenOnlyWhereItIsUsable) {
  struct Case {
    const char* what;
    bool online;
    std::int64_t local_player;
    bool option;
    ActionSource source;
    bool taken;
  };
  const Case cases[] = {
      {"offline, option on", false, 1, true, ActionSource::ActionPanel, true},
      {"offline, option off", false, 1, false, ActionSource::ActionPanel, false},
      {"online, own side", true, 1, true, ActionSource::ActionPanel, true},
      {"online, the other side's fighter", true, 2, true, ActionSource::ActionPanel, false},
      // The peer gives up by its own rules; this viewer's option has no say.
      {"online, the peer's forfeit", true, 2, false, ActionSource::Peer, true},
      {"a replay", false, 1, false, ActionSource::Replay, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PresentationSession viewer;
    viewer.online = c.online;
    viewer.local_player_id = c.local_player;
    viewer.forfeit_buttons_enabled = c.option;
    Game& match = open_match(viewer);
    Fighter& p1 = *match.p1();
    EXPECT_EQ(static_cast<bool>(p1.on_action_selected("Forfeit", {}, {}, c.source)), c.taken);
    EXPECT_EQ(p1.queued_action, c.taken ? "Forfeit" : "");
    tree.get_root().remove_child(*game);
  }
}

TEST_F(ForfeitTest, AConsumedForfeitEntersTheMoveAndGivesTheMatchToTheOtherSide) {
  PresentationSession viewer;
  viewer.forfeit_buttons_enabled = true;
  Game& match = open_match(viewer);
  Fighter& p1 = *match.p1();
  Fighter& p2 = *match.p2();
  int ended = 0;
  std::vector<std::int64_t> winners;
  match.game_ended.connect([&ended] { ++ended; });
  match.game_won.connect([&winners](std::int64_t winner) { winners.push_back(winner); });
  ASSERT_TRUE(p1.on_action_selected("Forfeit"));
  ASSERT_TRUE(p2.on_action_selected("Grab"));
  frame();  // the tick that consumes both choices

  EXPECT_EQ(p1.current_state()->get_name(), "Forfeit");
  EXPECT_TRUE(p1.will_forfeit);
  EXPECT_TRUE(p1.forfeit_flag);
  EXPECT_EQ(match.forfeit_player_id, 1);
  EXPECT_EQ(match.replay_frames.get("end_reason"), engine::Variant("forfeit"));
  EXPECT_EQ(replays.end_reason(), "forfeit");
  const std::int64_t forfeit_tick = match.current_tick;
  EXPECT_FALSE(match.is_waiting_on_player());

  EXPECT_EQ(ended, 0);

  frame();
  EXPECT_TRUE(match.game_finished);
  EXPECT_EQ(match.current_tick, forfeit_tick);
  EXPECT_EQ(match.get_winner(), 2);
  // Announced like every other end, so the screens and the automatic save see it.
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(winners, std::vector<std::int64_t>{2});

  // The finished match moves on: the quitter pause, then the explosion takes the health. Neither
  // changes how the match ended.
  for (int i = 0; i < Game::QUITTER_FOCUS_TICKS + 10; ++i) frame();
  EXPECT_EQ(p1.hp, 0);
  EXPECT_EQ(match.get_winner(), 2);
  EXPECT_EQ(match.replay_frames.get("end_reason"), engine::Variant("forfeit"));
  EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace sim::test
