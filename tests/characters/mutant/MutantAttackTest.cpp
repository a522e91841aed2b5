// The mutant's attacks with rules of their own, through the real fighter, its scene and real records.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "characters/mutant/BiteGrab.h"
#include "characters/mutant/BiteThrow.h"
#include "characters/mutant/MutantMatch.h"
#include "characters/mutant/Poison.h"
#include "characters/mutant/Swipe.h"

namespace characters::test {
namespace {

using engine::Dictionary;

TEST(MutantSwipe, WithoutInitiativeItStartsOneTickLater) {
  struct Case {
    bool initiative;
    std::int64_t tick_after_three;  // the state's own count from 0
  };
  for (const Case c : {Case{true, 2}, Case{false, 1}}) {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    mutant::Mutant& m = match.mutant();
    // The turn settles initiative each tick: the machine is run here by hand, initiative held.
    m.change_state("Swipe");
    for (int i = 0; i < 3; ++i) {
      m.initiative = c.initiative;
      m.state_tick();
    }
    auto* swipe = dynamic_cast<mutant::Swipe*>(m.current_state());
    ASSERT_NE(swipe, nullptr);
    EXPECT_EQ(swipe->current_tick, c.tick_after_three) << "initiative " << c.initiative;
    EXPECT_EQ(swipe->lagged, !c.initiative);
  }
}

TEST(MutantSwipe, AimedUpOrDownItBecomesItsVariant) {
  struct Case {
    const char* dir;
    std::int64_t y;
    const char* state;
  };
  for (const Case c : {Case{"up", -1, "SwipeUp"}, Case{"level", 0, "Swipe"}, Case{"down", 1, "SwipeDown"}}) {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    ASSERT_TRUE(match.submit("Swipe", Dictionary{{"x", std::int64_t{c.y == 0 ? 1 : 0}}, {"y", c.y}}))
        << c.dir;
    match.ticks(2);
    EXPECT_EQ(match.mutant().current_state_name(), c.state) << c.dir;
  }
}

TEST(MutantBite, ReversedItWaitsLongerAndCreepsMeanwhile) {
  std::int64_t ticks_at[2] = {};
  for (const bool reversed : {false, true}) {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    mutant::Mutant& m = match.mutant();
    const std::int64_t x = m.get_pos().x;
    ASSERT_TRUE(match.submit("BiteGrab", {}, Dictionary{{"reverse", reversed}}));
    match.ticks(8);
    auto* bite = dynamic_cast<mutant::BiteGrab*>(m.current_state());
    ASSERT_NE(bite, nullptr);
    EXPECT_EQ(bite->reversed, reversed);
    ticks_at[reversed] = bite->current_tick;
    EXPECT_GE(std::llabs(m.get_pos().x - x), 6) << "reversed " << reversed;
  }
  EXPECT_EQ(ticks_at[false] - ticks_at[true], mutant::BiteGrab::BACK_LAG);
}

TEST(MutantBite, ASecondPoisoningRestartsTheLivePoison) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  auto* bite = dynamic_cast<mutant::BiteThrow*>(m.get_state("BiteThrow"));
  ASSERT_NE(bite, nullptr);
  auto* first =
      dynamic_cast<mutant::Poison*>(m.spawn_object("res://characters/mutant/projectiles/Poison", 0, 0));
  ASSERT_NE(first, nullptr);
  bite->process_projectile(*first);
  EXPECT_EQ(m.poison_projectile, first->obj_name);
  match.ticks(100);
  ASSERT_FALSE(first->disabled);
  ASSERT_GT(first->current_tick, 90);
  auto* second =
      dynamic_cast<mutant::Poison*>(m.spawn_object("res://characters/mutant/projectiles/Poison", 0, 0));
  ASSERT_NE(second, nullptr);
  bite->process_projectile(*second);
  EXPECT_TRUE(second->disabled);
  EXPECT_EQ(first->current_tick, 0);
  EXPECT_EQ(m.poison_projectile, first->obj_name);
  // Restarted, the poison counts 36 ticks to its next bubble again.
  match.ticks(1);
  EXPECT_EQ(first->spawn_acid_bubble_startup, mutant::Poison::FIRST_BUBBLE_STARTUP - 1);
}

}  // namespace
}  // namespace characters::test
