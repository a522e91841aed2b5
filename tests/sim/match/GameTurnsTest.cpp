/*
 * Plays matches turn by turn and checks how turns open, how matches end, and how the replay
 * manager's record is written, cut by an undo and played back. The fixture stands in for the frame
 * driver and the main scene: it opens a turn, picks an action for both sides, simulates to the
 * next turn, and rebuilds a second match from the same record when playback is requested. Original
 * and rebuilt match share one ReplayManager, which carries actions, playback flags and the
 * resimulation target between them. State hashes taken at a turn show whether a rebuilt match
 * arrives at exactly the same point.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/hitbox/Hitbox.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/GameFixture.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"
#include "sim/states/CharacterState.h"

namespace sim {
namespace {

// Hooks that note the turn and end calls they receive.
class TurnHooks : public GameHooks {
  STILLFRAME_NODE(TurnHooks)
  TurnHooks() = default;

  std::vector<std::string> calls;
  void player_actionable(Fighter& fighter) override { calls.push_back("actionable " + fighter.obj_name); }
  void undo() override { calls.push_back("undo"); }
  void playback_started() override { calls.push_back("playback_started"); }
  void game_ended(std::int64_t winner) override { calls.push_back("game_ended " + std::to_string(winner)); }
};

// Where a match stood at a turn: the tick and a hash of each fighter, comparable between a match
// and its rebuilt twin.
struct TurnSnapshot {
  std::int64_t tick;
  std::uint32_t p1_hash;
  std::uint32_t p2_hash;
};

// A match of two "Tester" fighters with a replay manager, driven the way the frame driver drives it.
class GameTurnsTest : public ::testing::Test {
 protected:
  using Picker = std::function<std::string(const Fighter& fighter, std::int64_t turn)>;

  GameTurnsTest() : replays(std::filesystem::path(::testing::TempDir()) / "game-turns-test") {
    auto made = std::make_unique<TurnHooks>();
    // The game takes ownership of the hooks below, so the plain pointer is saved first; it is
    // valid as long as the game keeps these hooks.
    hooks = made.get();
    world.game->set_hooks(std::move(made));
    world.game->replay_manager = &replays;
    connect(*world.game);
  }

  // Rebuilt matches are connected to the same counters, so the totals cover the original and its
  // successors together.
  void connect(Game& game) {
    game.player_actionable_signal.connect([this] { ++announced; });
    game.game_won.connect([this](std::int64_t winner) { winners.push_back(winner); });
    game.playback_requested.connect([this] { ++playback_requests; });
  }

  // The fixture's "Wait" is endless and so never lets its fighter act; here it restarts every tick and
  // lets the fighter act at each start, as a standing fighter does.
  static void make_wait_actionable(Game& game) {
    // Works on the fighters themselves, so it has to run after the start that creates them, and
    // again for a rebuilt match, whose fighters are new.
    for (Fighter* fighter : {game.p1(), game.p2()}) {
      auto* wait = fighter->get_node_as<CharacterState>("StateMachine/Wait");
      wait->endless = false;
      wait->fallback_state = "Wait";
    }
  }
  void start(std::int64_t game_length = 3000) {
    world.start_ok(record(game_length));
    make_wait_actionable(*world.game);
  }

  static engine::Dictionary record(std::int64_t game_length = 3000) {
    engine::Dictionary data = test::GameWorld::match_data();
    data.set("game_length", game_length);
    return data;
  }

  // A second match from the same record, as the main scene rebuilds one for playback.
  Game& rebuild(const engine::Dictionary& data) {
    // The counter gives the rebuilt matches different node names, since the earlier ones are still
    // in the tree.
    Game& game = world.tree.get_root().create_child<Game>("Rebuilt" + std::to_string(++rebuilds));
    game.scene_loader = world.loader.get();
    game.character_registry = &world.registry;
    // The loader, the registry and the manager must be in place before start_game. Sharing the
    // manager is what lets this match replay the actions of the first. It gets no TurnHooks, so
    // the call list covers the original match alone.
    game.replay_manager = &replays;
    connect(game);
    const GameStartResult started = game.start_game(true, data);
    EXPECT_TRUE(started.ok()) << started.error();
    if (started.ok()) make_wait_actionable(game);
    return game;
  }

  // Opens the turn on two waiting frames, gives both sides the picked actions and simulates up to the
  // next turn; the snapshot is taken at the opened turn.
  TurnSnapshot play_turn(Game& game, std::int64_t turn, const Picker& pick) {
    // The first call opens side 1's turn and the second side 2's. If both are already open, the
    // calls change nothing.
    game.open_turn();
    game.open_turn();
    // Taken before the actions are picked, because choosing one may already change a fighter.
    const TurnSnapshot snapshot{game.current_tick, game.p1()->state_hash(), game.p2()->state_hash()};
    for (Fighter* fighter : {game.p1(), game.p2()}) {
      const std::string action = pick(*fighter, turn);
      EXPECT_TRUE(fighter->on_action_selected(action)) << action;
    }
    // Takes back what opening the turns has set; simulation goes on with both turns closed and the
    // pause lifted.
    game.p1_turn = game.p2_turn = game.game_paused = false;
    game.simulate_until_ready();
    return snapshot;
  }

  std::vector<TurnSnapshot> play(Game& game, int turns, const Picker& pick) {
    std::vector<TurnSnapshot> out;
    game.simulate_until_ready();
    // The number of turns is an upper limit: the loop also stops when the match finishes or no
    // side is being waited on.
    for (int turn = 0; turn < turns && !game.game_finished && game.is_waiting_on_player(); ++turn) {
      out.push_back(play_turn(game, turn, pick));
    }
    return out;
  }

  static std::string only_continue(const Fighter&, std::int64_t) { return "Continue"; }
  // P1 walks on every other turn it is free to, P2 always holds.
  static std::string walk_sometimes(const Fighter& fighter, std::int64_t turn) {
    return fighter.id == 1 && !fighter.busy_interrupt && turn % 2 == 1 ? "Walk" : "Continue";
  }

  test::GameWorld world;
  ReplayManager replays;
  // Owned by world.game; this pointer is for reading the calls.
  TurnHooks* hooks = nullptr;
  int announced = 0;
  int playback_requests = 0;
  int rebuilds = 0;
  std::vector<std::int64_t> winners;
};

// ---- Turn opening ----

struct OpeningCase {
  // The two flags describe P2's situation during its Jab, and busy is the mark expected on P2 when
  // side 1's turn opens.
  const char* name;
  bool feinting;
  bool interruptible_on_opponent_turn;
  bool busy;
};

class GameTurnsOpeningTest : public GameTurnsTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(GameTurnsOpeningTest, OpensForBothSidesOneFrameApartAndMarksABusySide) {
  const OpeningCase& c = GetParam();
  start();
  Game& game = *world.game;
  game.simulate_until_ready();
  Fighter& p2 = world.p2();
  // P1 stands waiting and is free to act while P2 is in the middle of a move, which is the
  // situation the busy mark is for.
  p2.change_state("Jab");
  auto* jab = dynamic_cast<CharacterState*>(p2.current_state());
  jab->interruptible_on_opponent_turn = c.interruptible_on_opponent_turn;
  p2.feinting = c.feinting;
  // These three lines set the opposite of what an opening should leave behind, so the checks below
  // prove that it really changes the values.
  p2.state_interruptable = false;
  replays.set_finished(true);
  replays.replaying_ingame = true;

  ASSERT_TRUE(game.is_waiting_on_player());
  game.open_turn();
  EXPECT_EQ(announced, 1);
  EXPECT_TRUE(game.p1_turn);
  EXPECT_FALSE(game.p2_turn);
  EXPECT_TRUE(game.game_paused);
  // P2's mark is set with the opening of side 1, a frame before P2's own turn opens.
  EXPECT_EQ(p2.busy_interrupt, c.busy);
  EXPECT_TRUE(p2.state_interruptable);
  EXPECT_FALSE(replays.is_finished());
  EXPECT_TRUE(replays.replaying_ingame);

  game.open_turn();
  EXPECT_EQ(announced, 2);
  EXPECT_TRUE(game.p2_turn);
  EXPECT_FALSE(world.p1().busy_interrupt);
  // Side 2's opening counts as an online turn even in a local match.
  EXPECT_FALSE(replays.replaying_ingame);

  // Both sides are open: further waiting frames announce nothing.
  game.open_turn();
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(hooks->calls, (std::vector<std::string>{"actionable P1", "actionable P2"}));
}

// A busy mark needs both flags off: feinting or an interruptible state alone is enough to count P2
// as free.
INSTANTIATE_TEST_SUITE_P(Cases, GameTurnsOpeningTest,
                         ::testing::Values(OpeningCase{"MidAttack", false, false, true},
                                           OpeningCase{"Feinting", true, false, false},
                                           OpeningCase{"InterruptibleOnOpponentTurn", false, true, false}),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

TEST_F(GameTurnsTest, AfterAForfeitNoTurnOpens) {
  start();
  world.game->simulate_until_ready();
  ASSERT_TRUE(world.game->is_waiting_on_player());
  world.game->forfeit(2);
  EXPECT_FALSE(world.game->is_waiting_on_player());
  world.game->open_turn();
  // A loop waiting for a ready fighter would hang here, so returning at all is part of what is
  // tested.
  world.game->simulate_until_ready();  // returns: nobody will ever be waited on
  EXPECT_EQ(announced, 0);
}

// ---- Whole matches ----

TEST_F(GameTurnsTest, AMatchOfOnlyContinueRunsToItsLengthAndEndsByTimeout) {
  start(30);
  Game& game = *world.game;
  // 200 is just a cap well above the turns that fit into 30 ticks, so the match ends by its length
  // and not by the loop.
  play(game, 200, only_continue);
  EXPECT_TRUE(game.game_finished);
  // Tick 30 still belongs to the match; 31 is the first tick past the length and ends it.
  EXPECT_EQ(game.game_end_tick, 31);
  EXPECT_EQ(replays.end_reason(), "timeout");
  // Both sides have equal health, and 0 stands for a draw.
  EXPECT_EQ(winners, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(hooks->calls.back(), "game_ended 0");
  EXPECT_TRUE(replays.play_full);
  EXPECT_TRUE(world.p1().game_over);
  EXPECT_TRUE(world.p2().game_over);
  // The record the manager keeps holds the last turn's actions.
  EXPECT_TRUE(replays.action_at(1, game.get_max_replay_tick()).has_value());
  EXPECT_GT(game.get_max_replay_tick(), 20);
}

TEST_F(GameTurnsTest, AKnockoutEndsTheMatchForTheSideStillStanding) {
  start();
  Game& game = *world.game;
  ASSERT_FALSE(world.p1().hitboxes.empty());
  auto* jab_box = dynamic_cast<Hitbox*>(&world.p1().hitboxes.front()->hitbox_node());
  ASSERT_NE(jab_box, nullptr);
  // The fighters start at -200 and 200, so a width of 400 lets the Jab reach across without P1
  // walking first.
  jab_box->width = 400;
  // One point of health left, so a single hit decides the match.
  world.p2().hp = 1;
  play(game, 20, [](const Fighter& fighter, std::int64_t turn) {
    return fighter.id == 1 && turn == 0 ? "Jab" : "Continue";
  });
  EXPECT_TRUE(game.game_finished);
  EXPECT_LE(world.p2().hp, 0);
  EXPECT_EQ(replays.end_reason(), "ko");
  EXPECT_EQ(winners, (std::vector<std::int64_t>{1}));
}

TEST_F(GameTurnsTest, TheSideThatGivesUpLosesWhateverItsHealth) {
  start();
  Game& game = *world.game;
  // P1 would lose on health, so its win can come from the forfeit alone.
  world.p1().hp = 100;
  game.forfeit(2);
  game.simulate_until_ready();
  game.end_game();
  EXPECT_EQ(replays.end_reason(), "forfeit");
  EXPECT_EQ(winners, (std::vector<std::int64_t>{1}));
}

// ---- End of match ----

struct EndCase {
  const char* name;
  std::function<void(Game&)> setup;
  const char* reason;
  std::int64_t winner;
};

class GameTurnsEndTest : public GameTurnsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(GameTurnsEndTest, RecordsTheReasonAndTheWinnerOnce) {
  const EndCase& c = GetParam();
  start(100);
  Game& game = *world.game;
  c.setup(game);
  game.end_game();
  // The second call must not report again: the winners list below has to hold exactly one entry.
  game.end_game();
  EXPECT_EQ(replays.end_reason(), c.reason);
  // The reason has to be in the game's own frames as well as in the manager's answer.
  EXPECT_EQ(game.replay_frames.get("end_reason"), engine::Variant(c.reason));
  EXPECT_EQ(winners, (std::vector<std::int64_t>{c.winner}));
}

// Forfeit is looked at before a knockout and a knockout before the remaining health. A tick of
// time + 1, here 101, counts as a timeout, where one point of health is enough to decide. A reason
// already in the record is kept.
INSTANTIATE_TEST_SUITE_P(Cases, GameTurnsEndTest,
                         ::testing::Values(EndCase{"TimeoutEqualHealthIsADraw",
                                                   [](Game& g) { g.current_tick = g.time + 1; }, "timeout",
                                                   0},
                                           EndCase{"TimeoutMoreHealthWins",
                                                   [](Game& g) {
                                                     g.current_tick = g.time + 1;
                                                     g.p1()->hp -= 1;
                                                   },
                                                   "timeout", 2},
                                           EndCase{"BothKnockedOutIsADraw",
                                                   [](Game& g) {
                                                     g.p1()->hp = 0;
                                                     g.p2()->hp = 0;
                                                   },
                                                   "ko", 0},
                                           EndCase{"ForfeitBeforeKnockout",
                                                   [](Game& g) {
                                                     g.forfeit(1);
                                                     // The side that did not quit is at zero health and
                                                     // still wins, which shows that the forfeit is
                                                     // considered first.
                                                     g.p2()->hp = 0;
                                                   },
                                                   "forfeit", 2},
                                           EndCase{"NothingToTell", [](Game&) {}, "unknown", 0},
                                           EndCase{"AReasonAlreadyRecordedStays",
                                                   [](Game& g) {
                                                     g.replay_frames.set("end_reason", "ko");
                                                     g.current_tick = g.time + 1;
                                                   },
                                                   "ko", 0}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// ---- Resimulation and undo ----

TEST_F(GameTurnsTest, AResimulationPastTheEndOfTheMatchStopsWhenTheMatchEnds) {
  replays.playback = true;
  replays.resimulating = true;
  // Far beyond tick 21, where a match of length 20 ends, so this target can't be reached.
  replays.resim_tick = 1000;
  start(20);
  world.game->resimulate();
  EXPECT_TRUE(world.game->game_finished);
  EXPECT_EQ(world.game->current_tick, 21);
  // Both flags must drop although the target was missed, or the manager would remain in
  // resimulation after the match is over.
  EXPECT_FALSE(replays.resimulating);
  EXPECT_FALSE(replays.playback);
}

TEST_F(GameTurnsTest, UndoTakesBackTheLastTurnAndTheRebuiltMatchReopensIt) {
  start();
  Game& game = *world.game;
  // Turns are counted from 0, so the sixth is number 5, an odd one on which P1 may walk. Undoing
  // it therefore removes more than two plain continues.
  const std::vector<TurnSnapshot> turns = play(game, 6, walk_sometimes);
  ASSERT_EQ(turns.size(), 6u);
  const TurnSnapshot& last = turns.back();

  // At the next turn P1 asks to take the last one back; the frame driver carries it out.
  game.open_turn();
  game.open_turn();
  ASSERT_TRUE(world.p1().on_action_selected("Undo"));
  EXPECT_TRUE(game.undoing);
  game.undo();
  // The old match stops here and asks for playback; carrying on is left to the match rebuilt from
  // the record.
  EXPECT_FALSE(game.game_started);
  EXPECT_EQ(playback_requests, 1);
  EXPECT_TRUE(replays.playback);
  EXPECT_TRUE(replays.replaying_ingame);
  // Both sides acted at the tick after the last turn opened; both actions go.
  EXPECT_EQ(replays.resim_tick, last.tick + 1 - 2);
  EXPECT_FALSE(replays.action_at(1, last.tick + 1).has_value());
  EXPECT_FALSE(replays.action_at(2, last.tick + 1).has_value());
  // The turn before the undone one must keep its action: the cut takes one turn and no more.
  EXPECT_TRUE(replays.action_at(1, turns[turns.size() - 2].tick + 1).has_value());
  EXPECT_EQ(std::vector<std::string>(hooks->calls.end() - 2, hooks->calls.end()),
            (std::vector<std::string>{"undo", "playback_started"}));

  Game& rebuilt = rebuild(record());
  rebuilt.resimulate();
  EXPECT_FALSE(replays.resimulating);
  EXPECT_FALSE(replays.playback);
  EXPECT_EQ(rebuilt.current_tick, last.tick);
  EXPECT_TRUE(rebuilt.is_waiting_on_player());
  // The same turn opens again, with both fighters exactly as they were then.
  rebuilt.open_turn();
  rebuilt.open_turn();
  EXPECT_EQ(rebuilt.p1()->state_hash(), last.p1_hash);
  EXPECT_EQ(rebuilt.p2()->state_hash(), last.p2_hash);

  // Live play goes on from there and records again.
  play_turn(rebuilt, 5, walk_sometimes);
  EXPECT_EQ(highest_tick(rebuilt.replay_frames, 1), last.tick + 1);
}

TEST_F(GameTurnsTest, UndoWithoutCuttingKeepsEveryActionAndResimulatesToTheLatestTickMinusOne) {
  start();
  play(*world.game, 5, walk_sometimes);
  const std::int64_t latest = world.game->get_max_replay_tick();
  world.game->undo(false);
  // -1 is no tick of its own but asks for the latest recorded one. With a last action at 41 the
  // rebuilt match stops at 40, just before that action is taken.
  EXPECT_EQ(replays.resim_tick, -1);
  EXPECT_TRUE(replays.action_at(1, latest).has_value());

  Game& rebuilt = rebuild(record());
  rebuilt.resimulate();
  EXPECT_EQ(rebuilt.current_tick, latest - 1);
  EXPECT_FALSE(replays.resimulating);
}

TEST_F(GameTurnsTest, AnUndoDuringAResimulationChangesNoFrames) {
  start();
  play(*world.game, 4, walk_sometimes);
  world.game->undo();
  // A deep copy, so that a later change to the manager's frames would show up as a difference.
  const engine::Dictionary cut = replays.frames().duplicate(true);
  const std::optional<std::int64_t> target = replays.resim_tick;

  Game& rebuilt = rebuild(record());
  // Called before resimulate, while the target of the first undo is still pending. Cutting again
  // here would remove a second turn.
  rebuilt.undo();
  EXPECT_EQ(replays.frames(), cut);
  EXPECT_EQ(replays.resim_tick, target);
  // One request from the first match and one from the rebuilt one: playback is asked for again
  // even though no frames were cut.
  EXPECT_EQ(playback_requests, 2);
}

// ---- The record and its playback ----

TEST_F(GameTurnsTest, ActionsGoIntoTheManagersRecordAsTheFightersTakeThem) {
  start();
  Game& game = *world.game;
  game.simulate_until_ready();
  game.open_turn();
  game.open_turn();
  ASSERT_TRUE(world.p1().on_action_selected("Walk"));
  ASSERT_TRUE(world.p2().on_action_selected("Continue"));
  // No turn opens in between: what the manager saves or feeds to spectators is already there.
  game.simulate_one_tick();
  // The actions are chosen while the match stands at the turn's tick and recorded under the tick
  // that carries them out, which is the current one after this step.
  const std::optional<engine::Dictionary> walk = replays.action_at(1, game.current_tick);
  ASSERT_TRUE(walk.has_value());
  EXPECT_EQ(walk->get("action"), engine::Variant("Walk"));
  EXPECT_TRUE(replays.action_at(2, game.current_tick).has_value());
}

TEST_F(GameTurnsTest, TheRecordIsMarkedFinishedFromTheTickAfterTheEnd) {
  start(20);
  Game& game = *world.game;
  play(game, 200, only_continue);
  ASSERT_TRUE(game.game_finished);
  // Saved on the ending tick (the online autosave), the record tells its end by the reason alone.
  EXPECT_FALSE(replays.is_finished());
  EXPECT_EQ(replays.end_reason(), "timeout");
  // One tick past the end is needed: the ending tick records the reason, and this one sets the
  // finished mark.
  game.simulate_one_tick();
  EXPECT_TRUE(replays.is_finished());
}

// finished is written into the record before playback and is also the expected answer to whether
// playback is still on after the last action.
struct PlaybackEndCase {
  const char* name;
  bool finished;
};

class GameTurnsPlaybackEndTest : public GameTurnsTest,
                                 public ::testing::WithParamInterface<PlaybackEndCase> {};

// A record played back through the frame driver: an unfinished one (a backup) hands over to live play
// after its last action, at the turn the recorded match stood at; a finished one plays on.
TEST_P(GameTurnsPlaybackEndTest, AnUnfinishedRecordGoesOnLiveAfterItsLastAction) {
  const PlaybackEndCase& c = GetParam();
  start();
  Game& live = *world.game;
  play(live, 5, walk_sometimes);
  ASSERT_TRUE(live.is_waiting_on_player());
  // Where the recorded match waits for its next turn, before that turn opens. The replay is
  // compared at the same unopened point.
  const TurnSnapshot next_turn{live.current_tick, live.p1()->state_hash(), live.p2()->state_hash()};
  const std::int64_t last_action = live.get_max_replay_tick();

  // Works on a deep copy, so the finished mark enters the manager through replace_frames and not
  // through shared data.
  engine::Dictionary record = replays.frames().duplicate(true);
  record.set("finished", c.finished);
  ASSERT_TRUE(replays.replace_frames(record));
  replays.playback = true;
  // The local record hides the fixture's function of the same name, hence this->.
  Game& replay = rebuild(this->record());
  FrameDriver driver;
  // The frame limit makes a replay that is stuck fail the check below instead of looping without
  // end.
  for (int frame = 0; frame < 400 && replay.current_tick < last_action; ++frame) {
    driver.physics_frame(replay);
    if (replay.current_tick < last_action) {
      // Handing over before the last action would lose recorded input, so playback has to stay on
      // until that tick is reached.
      ASSERT_TRUE(replays.playback) << replay.current_tick;
    }
  }
  ASSERT_EQ(replay.current_tick, last_action);
  EXPECT_TRUE(replay.is_in_replay);
  EXPECT_EQ(replays.playback, c.finished);

  // No recorded actions are left for this stretch: both matches run out the moves already begun
  // until the tick of the next turn.
  for (int frame = 0; frame < 400 && replay.current_tick < next_turn.tick; ++frame)
    driver.physics_frame(replay);
  EXPECT_EQ(replay.current_tick, next_turn.tick);
  if (c.finished) {
    // A finished record passes the tick where the recorded match waited without giving either side
    // a turn.
    EXPECT_FALSE(replay.p1_turn || replay.p2_turn);
    return;
  }
  EXPECT_TRUE(replay.is_waiting_on_player());
  EXPECT_EQ(replay.p1()->state_hash(), next_turn.p1_hash);
  EXPECT_EQ(replay.p2()->state_hash(), next_turn.p2_hash);
  const FrameOutcome opening = driver.physics_frame(replay);
  EXPECT_TRUE(opening.turn_opening);
  // Opening a turn takes up a frame without simulating a tick, so the counter stays where it is.
  EXPECT_EQ(replay.current_tick, next_turn.tick);
}

INSTANTIATE_TEST_SUITE_P(Records, GameTurnsPlaybackEndTest,
                         ::testing::Values(PlaybackEndCase{"Unfinished", false},
                                           PlaybackEndCase{"Finished", true}),
                         [](const ::testing::TestParamInfo<PlaybackEndCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace sim
