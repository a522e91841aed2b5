// Each step of the tick and each port-priority rule, told apart: every case here passes only with its
// step in the tick and its rule in its place among the others.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sim/match/GameFixture.h"
#include "sim/object/ObjHooks.h"
#include "sim/replay/ReplayManager.h"
#include "sim/states/CharacterState.h"

namespace sim {
namespace {

// ---- Port priority: each rule against the one after it ----
//
// In every case the rule named first favours one side, the next rule favours the other and all the
// others are undecided, in both directions. Swapping any two rules of the list swaps the answer of at
// least one of these cases.

struct RulePairCase {
  const char* what;
  std::function<void(Fighter& favoured, Fighter& other)> earlier_rule_favours;
  std::function<void(Fighter& favoured, Fighter& other)> later_rule_favours;
};
void PrintTo(const RulePairCase& c, std::ostream* out) { *out << c.what; }

CharacterState& current(Fighter& fighter) { return *static_cast<CharacterState*>(fighter.current_state()); }

// Each rule favouring the first fighter given; the cases apply the later rule first, so that the
// earlier one marks whatever state that left current.
void lower_tick_priority(Fighter& favoured, Fighter&) { current(favoured).tick_priority = -1; }
void other_is_hurt(Fighter&, Fighter& other) { current(other).is_hurt_state = true; }
void attacking(Fighter& favoured, Fighter&) { favoured.change_state("Jab"); }
void lower_penalty(Fighter& favoured, Fighter& other) {
  favoured.penalty = 20;
  other.penalty = 30;
}
void beats_backdash(Fighter& favoured, Fighter&) { current(favoured).beats_backdash = true; }
void lower_health(Fighter& favoured, Fighter&) { favoured.hp = favoured.MAX_HEALTH / 2; }

class PortPriorityRulePairTest : public ::testing::TestWithParam<RulePairCase> {};

TEST_P(PortPriorityRulePairTest, TheEarlierRuleDecides) {
  for (std::int64_t favoured_side : {1, 2}) {
    test::GameWorld world;
    world.start_ok();
    Fighter& favoured = *world.game->get_player(favoured_side);
    Fighter& other = *world.game->get_player(3 - favoured_side);
    GetParam().later_rule_favours(other, favoured);
    GetParam().earlier_rule_favours(favoured, other);
    EXPECT_EQ(world.game->resolve_port_priority()[0]->id, favoured_side) << "side " << favoured_side;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PortPriorityRulePairTest,
    ::testing::Values(RulePairCase{"StatePriorityOverComboing", lower_tick_priority, other_is_hurt},
                      // The hurt side attacks too: its Jab is marked hurt.
                      RulePairCase{"ComboingOverAttacks", other_is_hurt, attacking},
                      RulePairCase{"AttacksOverLowerSadness", attacking, lower_penalty},
                      RulePairCase{"LowerSadnessOverForwardMovement", lower_penalty, beats_backdash},
                      RulePairCase{"ForwardMovementOverLowerHealth", beats_backdash, lower_health}),
    [](const ::testing::TestParamInfo<RulePairCase>& info) { return std::string(info.param.what); });

// ---- The tick ----

// A fighter's combo runs while the other side cannot act, and ends on the tick the other side can,
// decided by side after the hits of the tick.
TEST(TickStepsTest, AComboEndsOnTheTickTheOtherSideCanAct) {
  struct Case {
    const char* what;
    std::function<void(Fighter& p1, Fighter& p2)> setup;
    std::int64_t p1_combo;  // after the tick, from 4 each
    std::int64_t p2_combo;
  };
  const Case cases[] = {
      {"BothStanding", [](Fighter&, Fighter&) {}, 0, 0},
      {"P1MidMove", [](Fighter& p1, Fighter&) { p1.change_state("Walk"); }, 0, 4},
      {"P2MidMove", [](Fighter&, Fighter& p2) { p2.change_state("Walk"); }, 4, 0},
      {"BothMidMove",
       [](Fighter& p1, Fighter& p2) {
         p1.change_state("Walk");
         p2.change_state("Walk");
       },
       4, 4},
  };
  for (const Case& c : cases) {
    test::GameWorld fresh;
    fresh.start_ok();
    fresh.tick();
    c.setup(fresh.p1(), fresh.p2());
    fresh.p1().combo_count = 4;
    fresh.p2().combo_count = 4;
    fresh.tick();
    EXPECT_EQ(fresh.p1().combo_count, c.p1_combo) << c.what;
    EXPECT_EQ(fresh.p2().combo_count, c.p2_combo) << c.what;
  }
}

// Fighters that end their step on one x are first parted by one unit, then pushed apart by their
// overlapping bodies (20 each side here), all within the tick: the unit decides where each ends up.
TEST(TickStepsTest, FightersOnOneXArePartedByOneBeforeThePush) {
  struct Case {
    std::int64_t x;
    std::int64_t p1_x;
    std::int64_t p2_x;
  };
  const Case cases[] = {
      // Tick 0 is even: at the centre P1 steps right, to 1, and the push halves the overlap of 39.
      {0, -19, 20},
      // Off centre the one whose back is to the centre steps toward it: P2 (facing left) on the
      // left, P1 (facing right) on the right.
      {-300, -319, -280},
      {300, 280, 319},
  };
  for (const Case& c : cases) {
    test::GameWorld fresh;
    fresh.start_ok();
    fresh.p1().set_pos(c.x, 0);
    fresh.p2().set_pos(c.x, 0);
    fresh.p1().set_facing(1);
    fresh.p2().set_facing(-1);
    fresh.game->update_data();
    fresh.tick();
    EXPECT_EQ(fresh.p1().get_pos().x, c.p1_x) << "x " << c.x;
    EXPECT_EQ(fresh.p2().get_pos().x, c.p2_x) << "x " << c.x;
  }
}

// Initiative is weighed on every tick, after both turn steps: while both stand, both have it; the side
// that starts a move while the other stands gives it up to the one whose state began earlier.
TEST(TickStepsTest, StartingAMoveAgainstAStandingSideGivesItTheInitiative) {
  test::GameWorld world;
  world.start_ok();
  world.tick(6);
  EXPECT_TRUE(world.p1().initiative);
  EXPECT_TRUE(world.p2().initiative);
  ASSERT_TRUE(world.p1().on_action_selected("Walk"));
  world.tick();
  EXPECT_FALSE(world.p1().initiative);
  EXPECT_TRUE(world.p2().initiative);
}

// Spawns one object from inside its fighter's step, the way a move's own code would.
class SpawnDuringStep : public ObjHooks {
  STILLFRAME_NODE(SpawnDuringStep)
  BaseObj* spawned = nullptr;
  void pre_tick() override {
    if (spawned) return;
    spawned = host->spawn_object(test::make_object(test::basic_states(), ""), 10, 0, true, {}, false);
  }
};

// An object a fighter spawns during its step is made ready within the same tick, before the hits are
// resolved, and is first stepped on the next tick.
TEST(TickStepsTest, AnObjectSpawnedDuringAFightersStepIsReadyByTheEndOfThatTick) {
  test::GameWorld world;
  world.start_ok();
  auto& hooks = static_cast<SpawnDuringStep&>(*world.p1().add_child(std::make_unique<SpawnDuringStep>()));
  hooks.host = &world.p1();
  world.p1().hooks = &hooks;
  world.tick();
  ASSERT_NE(hooks.spawned, nullptr);
  EXPECT_TRUE(hooks.spawned->initialized);
  EXPECT_EQ(world.game->active_objects(), std::vector<BaseObj*>{hooks.spawned});
}

// A live match that plays recorded actions back says so from its first tick on; one that does not
// play back, or is resimulating, does not.
TEST(TickStepsTest, APlaybackMarksTheMatchAsAReplayAfterItsTick) {
  struct Case {
    const char* what;
    bool playback;
    bool resimulating;
    bool in_replay;
  };
  const Case cases[] = {
      {"Live", false, false, false},
      {"Playback", true, false, true},
      {"Resimulating", true, true, false},
  };
  for (const Case& c : cases) {
    test::GameWorld world;
    ReplayManager replays(std::filesystem::temp_directory_path());
    world.game->replay_manager = &replays;
    world.start_ok();
    replays.playback = c.playback;
    world.game->resimulating = c.resimulating;
    world.tick();
    EXPECT_EQ(world.game->is_in_replay, c.in_replay) << c.what;
  }
}

}  // namespace
}  // namespace sim
