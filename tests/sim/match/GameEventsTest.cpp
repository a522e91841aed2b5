/*
 * Fires the fighters' signals by hand on a started match and checks what the match makes of them:
 * the freeze length, the marks it sets and the hook calls it passes on. The hooks are replaced by
 * a recorder that turns calls into lines of text, so one comparison covers which hooks ran, in
 * what order and with which arguments. The fixture installs the recorder before the start and
 * empties it afterwards, so a test's list begins with its own events. Most tests emit and read the
 * result at once, without a tick between.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/match/GameFixture.h"

namespace sim {
namespace {

class RecordingHooks : public GameHooks {
  STILLFRAME_NODE(RecordingHooks)
  std::vector<std::string> calls;
  void clashed(Fighter& p1, Fighter& p2) override {
    calls.push_back("clashed " + p1.obj_name + " " + p2.obj_name);
  }
  // The attacker may be null and is then written as "-"; the parrier is a reference and needs no
  // such check.
  void parried(Fighter& parrier, Fighter* attacker) override {
    calls.push_back("parried " + parrier.obj_name + " " + (attacker ? attacker->obj_name : "-"));
  }
  void blocked(Fighter& blocker, Fighter* attacker) override {
    calls.push_back("blocked " + blocker.obj_name + " " + (attacker ? attacker->obj_name : "-"));
  }
  void super_started(std::int64_t ticks, Fighter& fighter) override {
    calls.push_back("super " + std::to_string(ticks) + " " + fighter.obj_name);
  }
  void global_hitlag(std::int64_t amount) override { calls.push_back("hitlag " + std::to_string(amount)); }
  void hitbox_refreshed(const std::string& name) override { calls.push_back("refreshed " + name); }
  void forfeit(std::int64_t side) override { calls.push_back("forfeit " + std::to_string(side)); }
  void game_started(const engine::Dictionary& record) override {
    calls.push_back("started " + std::to_string(record.get("seed").as_int()));
  }
};

class GameEventsTest : public ::testing::Test {
 protected:
  // The hooks go in before the start, so the start itself is recorded as "started 7", from the
  // default seed; clearing removes that line.
  void SetUp() override {
    world.game->set_hooks(std::make_unique<RecordingHooks>());
    world.start_ok();
    hooks().calls.clear();
  }
  // The cast is unchecked and holds because SetUp installed a RecordingHooks.
  RecordingHooks& hooks() { return static_cast<RecordingHooks&>(world.game->hooks()); }

  test::GameWorld world;
};

// Uses a second world because SetUp has already cleared the start line of the first. Seed 31
// differs from the default 7, so the text shows that the given record arrives.
TEST_F(GameEventsTest, TheStartHookGetsTheRecord) {
  test::GameWorld other;
  other.game->set_hooks(std::make_unique<RecordingHooks>());
  other.start_ok(test::GameWorld::match_data(31));
  EXPECT_EQ(static_cast<RecordingHooks&>(other.game->hooks()).calls, std::vector<std::string>{"started 31"});
}

// Both fighters emit within one tick, yet one line is recorded. After the next tick a clash counts
// as new, which gives the second line.
TEST_F(GameEventsTest, AClashReportedByBothFightersCallsTheHookOnce) {
  world.tick();
  world.p1().clashed.emit();
  world.p2().clashed.emit();
  EXPECT_EQ(world.game->super_freeze_ticks, 5);
  EXPECT_TRUE(world.game->parry_freeze);
  world.tick();
  world.p1().clashed.emit();
  EXPECT_EQ(hooks().calls, (std::vector<std::string>{"clashed P1 P2", "clashed P1 P2"}));
}

TEST_F(GameEventsTest, ParriesFreezeAndBlocksOnlyTell) {
  world.p2().parried_signal.emit();
  EXPECT_EQ(world.game->super_freeze_ticks, 10);
  // Cleared by hand so that the zero below shows the block added no freeze.
  world.game->super_freeze_ticks = 0;
  world.p1().blocked_melee_attack.emit();
  EXPECT_EQ(world.game->super_freeze_ticks, 0);
  EXPECT_EQ(hooks().calls, (std::vector<std::string>{"parried P2 P1", "blocked P1 P2"}));
}

// A length of 0 asks for the freeze setting of the fighter's current state: 15 for P1 in "Super".
TEST_F(GameEventsTest, ASuperWithoutALengthTakesTheStatesOwnOrNone) {
  world.p1().change_state("Super");
  world.p1().super_started.emit(0);
  EXPECT_EQ(world.game->super_freeze_ticks, 15);
  // The frame driver clears the marks when the freeze ends.
  world.game->p1_super = false;
  hooks().calls.clear();

  // P2 is still in its starting state, so the length comes out as 0 and replaces the 15 left over,
  // while the super marks are set all the same. The hook gets the emitted 0, not a looked-up
  // length.
  world.p2().super_started.emit(0);
  EXPECT_EQ(world.game->super_freeze_ticks, 0);
  EXPECT_TRUE(world.game->super_active);
  EXPECT_TRUE(world.game->p2_super);
  EXPECT_FALSE(world.game->p1_super);
  // P1 is still in "Super" with its setting of 15, but an explicit 20 wins.
  world.p1().super_started.emit(20);
  EXPECT_EQ(world.game->super_freeze_ticks, 20);
  EXPECT_EQ(hooks().calls, (std::vector<std::string>{"super 0 P2", "super 20 P1"}));
}

// The shorter freeze of 4 overwrites the running 30; the two are neither added nor compared for
// the longer.
TEST_F(GameEventsTest, ANewFreezeReplacesTheRunningOne) {
  world.p1().super_started.emit(30);
  world.p1().global_hitlag_signal.emit(4);
  EXPECT_EQ(world.game->super_freeze_ticks, 4);
  EXPECT_TRUE(world.game->hit_freeze);
}

TEST_F(GameEventsTest, AGhostFreezesForNothingButMarksAPrediction) {
  Game& ghost = world.add_clone(true);
  ghost.p1()->predicted.emit(7);
  ghost.p1()->global_hitlag_signal.emit(4);
  ghost.p1()->super_started.emit(15);
  EXPECT_EQ(ghost.super_freeze_ticks, 0);
  EXPECT_FALSE(ghost.super_active);
  EXPECT_TRUE(ghost.prediction_effect);
  EXPECT_TRUE(static_cast<RecordingHooks&>(ghost.hooks()).calls.empty());

  // The same signal on the real match does freeze, for the 7 ticks it carries.
  world.p1().predicted.emit(7);
  EXPECT_EQ(world.game->super_freeze_ticks, 7);
  EXPECT_TRUE(world.game->prediction_effect);
}

// P2 refreshes one name, and it leaves the lists of both fighters; "P2_HB_1" stays, since removal
// goes by name.
TEST_F(GameEventsTest, ARefreshedHitboxMayHitAgain) {
  world.p1().parried_hitboxes = {"P2_HB_0", "P2_HB_1"};
  world.p2().parried_hitboxes = {"P2_HB_0"};
  world.p2().hitbox_refreshed.emit("P2_HB_0");
  EXPECT_EQ(world.p1().parried_hitboxes, std::vector<std::string>{"P2_HB_1"});
  EXPECT_TRUE(world.p2().parried_hitboxes.empty());
  EXPECT_EQ(hooks().calls, std::vector<std::string>{"refreshed P2_HB_0"});
}

TEST_F(GameEventsTest, AnUndoRequestIsKeptForTheFrameDriver) {
  world.p2().undo.emit();
  EXPECT_TRUE(world.game->undoing);
}

// Neither the other side's forfeit nor a repeat of the first changes anything: the signal and the
// hook fire once, and the forfeiting player remains P1.
TEST_F(GameEventsTest, OnlyTheFirstForfeitCounts) {
  std::vector<std::int64_t> started;
  world.game->forfeit_started.connect([&](std::int64_t side) { started.push_back(side); });
  world.game->forfeit(1);
  world.game->forfeit(2);
  world.game->forfeit(1);
  EXPECT_EQ(started, std::vector<std::int64_t>{1});
  EXPECT_EQ(world.game->quitter_focus_ticks, Game::QUITTER_FOCUS_TICKS);
  EXPECT_EQ(world.game->forfeit_player(), &world.p1());
  EXPECT_EQ(hooks().calls, std::vector<std::string>{"forfeit 1"});
}

// The copy's fighters must report to the copy. If their signals or services still led to the
// original, the freeze of 5 would land there.
TEST_F(GameEventsTest, ACopyAnswersItsOwnFightersEvents) {
  world.tick();
  Game& copy = world.add_clone();
  copy.p1()->clashed.emit();
  EXPECT_EQ(copy.super_freeze_ticks, 5);
  EXPECT_EQ(world.game->super_freeze_ticks, 0);
  EXPECT_EQ(static_cast<RecordingHooks&>(copy.hooks()).calls, std::vector<std::string>{"clashed P1 P2"});
  EXPECT_TRUE(hooks().calls.empty());
  EXPECT_EQ(copy.p1()->services, &copy);
}

}  // namespace
}  // namespace sim
