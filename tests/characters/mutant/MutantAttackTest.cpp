// The mutant's attacks with rules of their own, through the real fighter, its scene and real records.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/BiteGrab.h"
#include "characters/mutant/BiteThrow.h"
#include "characters/mutant/MutantMatch.h"
#include "characters/mutant/Poison.h"
#include "characters/mutant/Swipe.h"
#include "sim/hitbox/Hitbox.h"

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

namespace characters::test {
namespace {

// A blocked special earns a pip for its first hit and for up to juke_pip_max_blocks more; a blocked
// attack earns none.
TEST(MutantJukePips, ABlockedSpecialEarnsAPipPerCountedHit) {
  struct Case {
    const char* move;
    engine::Variant data;
    std::int64_t blocks;  // hits the opponent blocks
    std::int64_t pips;
  };
  const Case cases[] = {
      {"AcidSlashH", {}, 1, 1},
      {"TwistAttack", Dictionary{{"x", std::int64_t{100}}, {"y", std::int64_t{0}}}, 1, 1},
      {"GroundToAirSpin", {}, 1, 1},
      {"Kick", {}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    MutantMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    mutant::Mutant& m = match.mutant();
    m.set_pos(-20, 0);
    match.opponent().set_pos(20, 0);
    m.update_data();
    match.opponent().update_data();
    m.juke_pips = 0;
    ASSERT_TRUE(m.on_action_selected(c.move, c.data));
    const Dictionary guard{{"Melee Parry Timing", Dictionary{{"count", std::int64_t{20}}}},
                           {"Block Height", Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{0}}}}};
    ASSERT_TRUE(match.opponent().on_action_selected("BlockHigh", guard));
    std::int64_t blocked = 0;
    bool opened = true;  // this turn is answered
    for (int i = 0; i < 60; ++i) {
      // Both hold their choices through the turns that open on the way.
      const bool open = match.game().p1_turn && match.game().p2_turn;
      if (open && !opened) match.submit("Continue");
      opened = open;
      match.frame();
      if (const auto* state = dynamic_cast<const mutant::BeastState*>(m.current_state());
          state && m.current_state_name() == c.move)
        blocked = state->number_of_hits_blocked;
    }
    EXPECT_EQ(blocked, c.blocks);
    EXPECT_EQ(m.juke_pips, c.pips);
  }
}

}  // namespace
}  // namespace characters::test

namespace characters::test {
namespace {

// Past the first blocked hit, a special earns pips for juke_pip_max_blocks more of them.
TEST(MutantJukePips, LaterBlockedHitsEarnUpToTheMoveSetting) {
  struct Case {
    std::int64_t max_blocks;
    std::int64_t blocked_before;
    std::int64_t pips;
  };
  for (const Case c : {Case{0, 0, 1}, Case{0, 1, 0}, Case{1, 1, 1}, Case{1, 2, 0}}) {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    mutant::Mutant& m = match.mutant();
    m.change_state("GroundToAirSpin");
    auto* spin = dynamic_cast<mutant::BeastState*>(m.current_state());
    ASSERT_NE(spin, nullptr);
    spin->juke_pip_max_blocks = c.max_blocks;
    spin->number_of_hits_blocked = c.blocked_before;
    m.juke_pips = 0;
    m.on_got_blocked();
    EXPECT_EQ(m.juke_pips, c.pips) << c.max_blocks << " " << c.blocked_before;
    EXPECT_EQ(spin->number_of_hits_blocked, c.blocked_before + 1);
  }
}

}  // namespace
}  // namespace characters::test

namespace characters::test {
namespace {

// The rising spin lands into the shred landing; in a combo that landing's hit does not scale the
// combo after the spin, and does after the plain shred swipe.
TEST(MutantGroundToAirSpin, LandsIntoTheShredWhoseHitIsUnscaledInACombo) {
  struct Case {
    const char* move;
    std::int64_t combo;
    bool scaled;
  };
  for (const Case c : {Case{"GroundToAirSpin", 2, false}, Case{"GroundToAirSpin", 0, true},
                       Case{"SwipeAirGrounded", 2, true}}) {
    SCOPED_TRACE(std::string(c.move) + " combo " + std::to_string(c.combo));
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    mutant::Mutant& m = match.mutant();
    match.opponent().set_pos(400, 0);
    match.opponent().update_data();
    ASSERT_TRUE(match.submit(c.move));
    bool rose = false;
    for (int i = 0; i < 60 && m.current_state_name() != "ShredLandCancel"; ++i) {
      m.combo_count = c.combo;
      match.ticks(1);
      rose = rose || m.get_pos().y < -10;
    }
    EXPECT_TRUE(rose);
    ASSERT_EQ(m.current_state_name(), "ShredLandCancel");
    const sim::Hitbox* box = nullptr;
    for (const engine::Node* child : m.current_state()->get_children())
      if ((box = dynamic_cast<const sim::Hitbox*>(child))) break;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->scale_combo, c.scaled);
  }
}

}  // namespace
}  // namespace characters::test
