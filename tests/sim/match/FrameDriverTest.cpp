// The frame driver's decisions, frame by frame, over a recording turn loop; and resimulation over a
// real match of two base fighters.

#include "sim/match/FrameDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/SimTestSupport.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"

namespace sim::test {
namespace {

// Records what the driver asked of the match; a tick advances the match tick unless told otherwise.
class RecordingLoop final : public MatchTurnLoop {
 public:
  // Set by a test to make the match look mid-turn, in which case the driver should open a turn
  // instead of ticking.
  bool waiting = false;
  // When false, ticks are still counted but the match tick stands still, which is how a stalled
  // match is imitated.
  bool ticks_advance = true;
  int turn_openings = 0, ticks = 0, resimulations = 0, undos = 0, playbacks = 0;

  bool is_waiting_on_player(const Game& /*game*/) const override { return waiting; }
  void open_turn(Game& /*game*/) override { ++turn_openings; }
  void simulate_one_tick(Game& game) override {
    ++ticks;
    if (ticks_advance) ++game.current_tick;
  }
  // The jump of 10 match ticks is what a test later expects back as the outcome's tick count; the
  // loop's own tick counter stays untouched.
  void resimulate(Game& game) override {
    ++resimulations;
    game.current_tick += 10;
  }
  void undo(Game& /*game*/, bool /*cut*/) override { ++undos; }
  void start_playback(Game& /*game*/) override { ++playbacks; }
};

// Runs the driver against the recording loop, so each test reads decisions from counters and flags
// without loading characters or simulating a fight.
class FrameDriverDecisionTest : public ::testing::Test {
 protected:
  FrameDriverDecisionTest() : replays(std::filesystem::temp_directory_path()) {
    game.replay_manager = &replays;
    game.game_started = true;
    game.current_tick = 0;
  }

  // Back to a fresh running match, for tables of cases.
  void reset() {
    // Only the loop, both tick counters and the finished flag go back; the driver, the replay
    // manager, freezes and end-of-match waits keep their values, so a table that depends on those
    // sets them itself for each case.
    loop = RecordingLoop();
    game.real_tick = 0;
    game.current_tick = 0;
    game.game_finished = false;
  }

  // Runs frames; returns on which of them (1-based) a tick ran.
  std::vector<int> ticking_frames(int frames) {
    std::vector<int> out;
    for (int frame = 1; frame <= frames; ++frame) {
      // Frames are numbered from the start of this call, so they match real_tick only when
      // real_tick was 0 beforehand, as it is after reset().
      const int before = loop.ticks;
      driver.physics_frame(game, loop);
      if (loop.ticks != before) out.push_back(frame);
    }
    return out;
  }

  // Declared before the game, which holds a plain pointer to it: members are destroyed in reverse
  // order, so the manager outlives the game.
  ReplayManager replays;
  Game game;
  RecordingLoop loop;
  FrameDriver driver;
};

TEST_F(FrameDriverDecisionTest, PlaybackSpeedChoosesTheFramesThatTick) {
  struct Case {
    std::int64_t speed;
    std::vector<int> frames;  // real_tick equals the frame number
  };
  // A positive speed n ticks on frames whose real_tick is a multiple of n, so 4 gives frames 4 and
  // 8. Speed -1 instead leaves out every third frame, here 2, 5 and 8, and ticks on the other two.
  const Case cases[] = {
      {1, {1, 2, 3, 4, 5, 6, 7, 8}},
      {2, {2, 4, 6, 8}},
      {4, {4, 8}},
      {-1, {1, 3, 4, 6, 7}},
  };
  for (const Case& c : cases) {
    reset();
    driver = FrameDriver({.playback_speed_mod = c.speed});
    EXPECT_EQ(ticking_frames(8), c.frames) << "speed " << c.speed;
  }
}

TEST_F(FrameDriverDecisionTest, FrameAdvanceTicksOncePerStepRequestAndKeepsTheCameraMoving) {
  driver.settings.frame_advance = true;
  FrameOutcome idle = driver.physics_frame(game, loop);
  EXPECT_EQ(loop.ticks, 0);
  EXPECT_TRUE(idle.camera_tick);

  // One request is good for one tick: the first of the three frames uses it up and clears the
  // flag, and the other two stay idle.
  driver.advance_frame_input = true;
  EXPECT_EQ(ticking_frames(3), std::vector<int>{1});
  EXPECT_FALSE(driver.advance_frame_input);
}

TEST_F(FrameDriverDecisionTest, OnlineTheOpponentsReadinessAloneDecides) {
  // Offline, frame advance without a request or a speed of 4 would hold these frames back; online
  // all three tick. The second half turns this round, with settings that would tick every frame
  // offline but an opponent who is not ready.
  driver.settings = {.frame_advance = true, .playback_speed_mod = 4, .online = true};
  game.network_simulate_ready = true;
  EXPECT_EQ(ticking_frames(3), (std::vector<int>{1, 2, 3}));
  game.network_simulate_ready = false;
  driver.settings.frame_advance = false;
  driver.settings.playback_speed_mod = 1;
  EXPECT_TRUE(ticking_frames(8).empty());
}

TEST_F(FrameDriverDecisionTest, AFreezeCountsPhysicsFramesSlowedByThePlaybackSpeed) {
  // At speed 2 the freeze loses one of its ticks every second frame, so 10 freeze ticks last 20
  // frames.
  driver.settings.playback_speed_mod = 2;
  game.super_freeze_ticks = 10;
  game.parry_freeze = game.hit_freeze = game.p1_super = true;
  std::int64_t frozen_frames = 0;
  bool effects_moved = true;
  // The cap of 100 frames makes a freeze that never runs out fail the count below instead of
  // hanging the test.
  while (game.super_freeze_ticks > 0 && frozen_frames < 100) {
    const FrameOutcome outcome = driver.physics_frame(game, loop);
    effects_moved = effects_moved && outcome.effects_tick;
    ++frozen_frames;
  }
  EXPECT_EQ(frozen_frames, 20);
  EXPECT_EQ(loop.ticks, 0);
  EXPECT_TRUE(effects_moved);
  // The end of the freeze must also clear the flags that describe it, or the match would go on
  // looking frozen.
  EXPECT_FALSE(game.super_active || game.parry_freeze || game.hit_freeze || game.p1_super);
  // The next allowed frame ticks again.
  EXPECT_EQ(ticking_frames(2).size(), 1u);
}

TEST_F(FrameDriverDecisionTest, ANewFreezeReplacesTheRunningOne) {
  game.super_freeze_ticks = 10;
  ticking_frames(3);
  // Three frames have left 7 of the 10 ticks. Adding would give 12 frames and keeping the longer
  // freeze 7, so the expected 5 rules out both.
  game.on_clash();  // 5 frames, not 5 more
  int frames = 0;
  while (game.super_freeze_ticks > 0 && frames < 100) {
    driver.physics_frame(game, loop);
    ++frames;
  }
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(loop.ticks, 0);
}

TEST_F(FrameDriverDecisionTest, AWaitingMatchOpensItsTurnInsteadOfTicking) {
  int continued = 0;
  // The signal belongs to the return to ticking: it must stay silent on the frame that opens the
  // turn and fire once on the next one.
  game.simulation_continue.connect([&] { ++continued; });
  loop.waiting = true;
  const FrameOutcome opening = driver.physics_frame(game, loop);
  EXPECT_TRUE(opening.turn_opening);
  EXPECT_EQ(loop.turn_openings, 1);
  EXPECT_EQ(loop.ticks, 0);
  EXPECT_EQ(continued, 0);

  // The recording loop only counts turn openings, so the flags of an open turn are set by hand
  // here; the resuming frame has to clear all four.
  game.p1_turn = game.p2_turn = game.game_paused = game.player_actionable = true;
  loop.waiting = false;
  driver.physics_frame(game, loop);
  EXPECT_EQ(loop.ticks, 1);
  EXPECT_EQ(continued, 1);
  EXPECT_FALSE(game.p1_turn || game.p2_turn || game.game_paused || game.player_actionable);
}

TEST_F(FrameDriverDecisionTest, AnUndoRunsFirstAndAloneOnTheNextFrame) {
  game.undoing = true;
  const FrameOutcome outcome = driver.physics_frame(game, loop);
  EXPECT_TRUE(outcome.undone);
  EXPECT_EQ(loop.undos, 1);
  // Neither counter ever goes down, so a sum of 0 proves that the undo frame neither ticked nor
  // opened a turn.
  EXPECT_EQ(loop.ticks + loop.turn_openings, 0);
}

TEST_F(FrameDriverDecisionTest, AFinishedMatchKeepsTickingUntilItsReplayStarts) {
  struct Case {
    const char* what;
    bool ticks_advance;
    int expected_frame;  // the frame on which the automatic replay starts
  };
  const Case cases[] = {
      {"120 ticks after the end", true, 121},
      {"the tick count stood still for more than 180 frames", false, 182},
  };
  for (const Case& c : cases) {
    reset();
    loop.ticks_advance = c.ticks_advance;
    // The match stands exactly at its end tick, so the wait starts from zero: 120 ticking frames
    // bring it to 1120 and frame 121 starts the replay. With a tick count that stands still that
    // point is never reached, and only the count of idle frames can end the wait.
    game.current_tick = game.game_end_tick = 1000;
    game.game_finished = true;
    // No tick reached here equals -1, so the stall count cannot carry over from the previous case;
    // reset() leaves these two fields alone.
    game.end_wait_tick = -1;
    game.end_wait_frames = 0;
    int frame = 0;
    while (loop.playbacks == 0 && frame < 1000) {
      driver.physics_frame(game, loop);
      ++frame;
    }
    EXPECT_EQ(frame, c.expected_frame) << c.what;
    // Every frame ticks while the match waits, including the one that starts the replay.
    EXPECT_EQ(loop.ticks, frame) << c.what;
  }
}

TEST_F(FrameDriverDecisionTest, AForfeitFinishesTheMatchAndPastTick120StartsTheReplayAtOnce) {
  game.forfeit_flag = true;
  // Well past tick 120, so the replay starts on the very frame that handles the forfeit, without
  // the wait of an ordinary ending.
  game.current_tick = 300;
  game.game_paused = true;
  driver.physics_frame(game, loop);
  EXPECT_TRUE(game.game_finished);
  EXPECT_FALSE(game.game_paused);
  EXPECT_EQ(loop.playbacks, 1);
}

TEST_F(FrameDriverDecisionTest, ThePlaybackHotkeyHandsTheMatchOverEvenMidTurn) {
  loop.waiting = true;
  game.game_finished = true;
  // Flags left from an earlier playback or resimulation; the handover must clear them along with
  // the finished flag.
  replays.play_full = replays.resimulating = true;
  driver.buffer_playback = true;
  const FrameOutcome outcome = driver.physics_frame(game, loop);
  EXPECT_TRUE(outcome.playback_started);
  EXPECT_EQ(loop.playbacks, 1);
  EXPECT_FALSE(game.game_finished || replays.play_full || replays.resimulating);
}

TEST_F(FrameDriverDecisionTest, TakingOverAPlaybackDropsEveryLaterActionAndGoesOnLive) {
  engine::Dictionary frames = empty_replay_frames();
  // Side 1 acts at 100, 500, 501 and 900, side 2 one tick later each time. A cut at tick 500 keeps
  // an action on that tick itself, so side 1 ends at 500 and side 2 at 101.
  for (std::int64_t tick : {100, 500, 501, 900}) {
    side_actions(frames, 1)->set(tick, engine::Dictionary{{"action", "Continue"}});
    side_actions(frames, 2)->set(tick + 1, engine::Dictionary{{"action", "Continue"}});
  }
  ASSERT_TRUE(replays.replace_frames(frames));
  // A deep copy shares no storage with the manager's record, so the checks below show that both
  // records were cut, not one seen twice.
  game.replay_frames = frames.duplicate(true);
  replays.playback = true;
  game.current_tick = 500;
  driver.buffer_edit = true;
  driver.physics_frame(game, loop);

  EXPECT_FALSE(replays.playback);
  EXPECT_FALSE(driver.buffer_edit);
  EXPECT_EQ(loop.ticks, 1);
  // The cast gives both pointers the same type, without which the element type of the braced list
  // could not be deduced.
  for (const engine::Dictionary* record :
       {&replays.frames(), static_cast<const engine::Dictionary*>(&game.replay_frames)}) {
    EXPECT_EQ(highest_tick(*record, 1), 500);
    EXPECT_EQ(highest_tick(*record, 2), 101);
  }
}

TEST_F(FrameDriverDecisionTest, AResimulationRunsOnceAFrameInPlayback) {
  replays.resimulating = true;
  const FrameOutcome outcome = driver.physics_frame(game, loop);
  EXPECT_TRUE(outcome.resimulated);
  EXPECT_EQ(outcome.ticks, 10);
  EXPECT_EQ(loop.resimulations, 1);
  // The test never sets this; resimulating puts the manager into playback by itself.
  EXPECT_TRUE(replays.playback);
}

// ---- Over a real match ----

class FrameDriverMatchTest : public ::testing::Test {
 protected:
  FrameDriverMatchTest()
      : resources(STILLFRAME_DATA_DIR),
        loader(resources, registry()),
        replays(std::filesystem::temp_directory_path()) {}

  // The constructor calls this while building the loader's arguments, so the sim classes are
  // registered before the loader exists.
  static engine::ClassRegistry& registry() {
    sim_registry();
    register_all_sim_classes(engine::ClassRegistry::global());
    return engine::ClassRegistry::global();
  }

  Game& start(std::int64_t game_length, bool replay, bool spectating = false) {
    auto made = std::make_unique<Game>("Game");
    made->scene_loader = &loader;
    made->replay_manager = &replays;
    // The tree takes ownership of the match; the fixture keeps only a borrowed pointer.
    game = static_cast<Game*>(tree.get_root().add_child(std::move(made)));
    const engine::Dictionary character{{"name", "res://characters/BaseChar"}};
    engine::Dictionary record{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                              {"seed", 5},
                              {"stage_width", 1100},
                              {"game_length", game_length}};
    if (replay) record.set("replay", true);
    if (spectating) record.set("spectating", true);
    // In the air, so that nobody can act before landing.
    record.set("char_height", 40);
    const GameStartResult started = game->start_game(true, record);
    // An ASSERT macro returns without a value and cannot be used in a function that returns a
    // reference, so a failed start is reported here and the test carries on.
    EXPECT_TRUE(started.ok()) << started.error();
    return *game;
  }

  engine::SceneTree tree;
  engine::ResourceTree resources;
  engine::SceneLoader loader;
  ReplayManager replays;
  Game* game = nullptr;
};

TEST_F(FrameDriverMatchTest, AResimulationWhoseTargetLiesBeyondTheEndStopsWhenTheMatchEnds) {
  engine::Dictionary frames = empty_replay_frames();
  side_actions(frames, 1)->set(5000, engine::Dictionary{{"action", "Continue"}, {"data", {}}, {"extra", {}}});
  ASSERT_TRUE(replays.replace_frames(frames));
  replays.playback = true;
  replays.resimulating = true;
  // The match is only 60 long, so tick 4000 can never be reached; the resimulation has to notice
  // the end of the match or it would not stop.
  replays.resim_tick = 4000;
  Game& match = start(60, true);

  FrameDriver driver;
  const FrameOutcome outcome = driver.physics_frame(match);
  EXPECT_TRUE(outcome.resimulated);
  EXPECT_TRUE(match.game_finished);
  EXPECT_FALSE(replays.resimulating);
  EXPECT_LT(match.current_tick, 100);
}

TEST_F(FrameDriverMatchTest, AResimulationStopsJustPastItsTarget) {
  replays.playback = true;
  replays.resimulating = true;
  replays.resim_tick = 40;
  Game& match = start(600, true);

  FrameDriver driver;
  const FrameOutcome outcome = driver.physics_frame(match);
  EXPECT_TRUE(outcome.resimulated);
  // The target tick itself is still simulated, which leaves the match at 40 + 1. The length of 600
  // keeps the end of the match from being what stopped it.
  EXPECT_EQ(match.current_tick, 41);
  EXPECT_FALSE(replays.resimulating);
  EXPECT_FALSE(match.game_finished);
}

TEST_F(FrameDriverMatchTest, ASpectatedMatchHandsEachRecordedActionOverTheTickBefore) {
  Game& match = start(600, false, true);
  FrameDriver driver;
  for (int frame = 0; frame < 5; ++frame) {
    driver.physics_frame(match);
    tree.end_frame();
  }
  // Actions are keyed by the tick they take effect on, so the choice for the turn now open is
  // filed one past the current tick.
  const std::int64_t next = match.current_tick + 1;
  engine::Dictionary frames = replays.frames().duplicate(true);
  // The match waits on both sides' first turn; the recorded actions are handed over for it.
  for (std::int64_t side : {1, 2}) {
    side_actions(frames, side)
        ->set(next, engine::Dictionary{{"action", "Continue"}, {"data", {}}, {"extra", {}}});
  }
  ASSERT_TRUE(replays.replace_frames(frames));

  // One frame hands the actions over and closes the turn, the next runs the tick.
  driver.physics_frame(match);
  EXPECT_FALSE(match.is_waiting_on_player());
  driver.physics_frame(match);
  EXPECT_EQ(match.current_tick, next);
  EXPECT_EQ(highest_tick(match.replay_frames, 1), next);  // consumed by the fighters as live choices
  EXPECT_EQ(highest_tick(match.replay_frames, 2), next);
}

}  // namespace
}  // namespace sim::test
