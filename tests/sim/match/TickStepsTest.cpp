// Each step of the tick and each port-priority rule, told apart: every case here passes only with its
// step in the tick and its rule in its place among the others.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "sim/match/GameFixture.h"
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

}  // namespace
}  // namespace sim
