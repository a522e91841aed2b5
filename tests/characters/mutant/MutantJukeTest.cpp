// The mutant's jukes through the real fighter, its scene and real action records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/mutant/MutantMatch.h"
#include "sim/fighter/FighterActionCheck.h"

namespace characters::test {
namespace {

using engine::Dictionary;

// Builds the extra part of an action record, not its data. Each axis is a direction of -1, 0 or 1,
// with negative y pointing up; 0, 0 is the neutral juke.
Dictionary juke(std::int64_t x, std::int64_t y) {
  return Dictionary{{"juke_dir", Dictionary{{"x", x}, {"y", y}}}};
}

// Submits the record at the open turn and returns juke_ticks after each of the next n ticks.
std::vector<std::int64_t> juke_ticks_after(MutantMatch& match, const std::string& action,
                                           const Dictionary& extra, int n = 8) {
  // Read before the submit, so the first value returned belongs to the first tick on which the
  // record is played. Some tests call this with n = 1 and ignore the result, just to play the
  // record for one tick.
  const std::int64_t start = match.game().current_tick;
  EXPECT_TRUE(match.submit(action, {}, extra));
  std::vector<std::int64_t> seen;
  for (std::int64_t tick = start + 1; tick <= start + n; ++tick) {
    match.until_tick(tick);
    seen.push_back(match.mutant().juke_ticks);
  }
  return seen;
}

TEST(MutantScene, LoadsWithItsClassAndOrdinaryMoves) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  EXPECT_TRUE(match.mutant().is_class("Mutant"));
  // A fresh mutant starts with two pips, enough for two neutral jukes or one toward the opponent.
  EXPECT_EQ(match.mutant().juke_pips, 2);
  for (const char* name :
       {"Swipe", "SwipeLow", "Kick", "OverheadClaw", "RisingClaw", "AirSwipe", "DiveClaw", "Frenzy"})
    EXPECT_NE(match.mutant().get_state(name), nullptr) << name;
}

// One row of the cost table. A refused juke shows as unchanged pips together with first_ticks of
// 0.
struct JukeCase {
  const char* what;
  std::int64_t pips;
  std::int64_t x, y;
  bool comboing;
  std::int64_t pips_after;
  std::int64_t first_ticks;  // juke_ticks after the turn's first tick; 0: no juke
};

class MutantJukeCost : public ::testing::TestWithParam<JukeCase> {};

// P1 starts on the left, so east is toward the opponent.
TEST_P(MutantJukeCost, SpendsAndRunsAsItsDirectionSays) {
  const JukeCase& c = GetParam();
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  m.juke_pips = c.pips;
  // With the initiative the juke starts at once, so the first tick already uses one of its ticks:
  // a neutral juke of six reads 5, a side juke of four reads 3.
  m.initiative = true;
  if (c.comboing) m.combo_count = 1;
  const std::vector<std::int64_t> ticks = juke_ticks_after(match, "Swipe", juke(c.x, c.y), 1);
  EXPECT_EQ(m.juke_pips, c.pips_after);
  EXPECT_EQ(ticks.front(), c.first_ticks);
  EXPECT_EQ(m.juked_this_turn, c.first_ticks > 0);
}

// The rows give the prices: neutral costs 1, toward 2, back 3 in neutral but 2 while comboing. A
// juke that can't be paid for takes nothing, so 2 pips stay 2. The last two rows have 4 pips and
// are still refused because of their direction.
INSTANTIATE_TEST_SUITE_P(
    Directions, MutantJukeCost,
    ::testing::Values(JukeCase{"neutral", 2, 0, 0, false, 1, 5}, JukeCase{"toward", 2, 1, 0, false, 0, 3},
                      JukeCase{"back in neutral", 3, -1, 0, false, 0, 3},
                      JukeCase{"back while comboing", 2, -1, 0, true, 0, 3},
                      JukeCase{"back unaffordable", 2, -1, 0, false, 2, 0},
                      JukeCase{"toward unaffordable", 1, 1, 0, false, 1, 0},
                      JukeCase{"neutral with none", 0, 0, 0, false, 0, 0},
                      JukeCase{"up from the ground beside a poke", 4, 0, -1, false, 4, 0},
                      JukeCase{"down on the ground", 4, 0, 1, false, 4, 0}),
    [](const ::testing::TestParamInfo<JukeCase>& info) {
      // GoogleTest doesn't allow spaces in a test name, so "back in neutral" becomes
      // back_in_neutral.
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(MutantJuke, NeutralLastsSixTicksAndHoldsTheMutant) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  match.mutant().initiative = true;
  // The counter drops on the very first tick, reaches 0 on the sixth and stays there instead of
  // going negative.
  EXPECT_EQ(juke_ticks_after(match, "Swipe", juke(0, 0), 7),
            (std::vector<std::int64_t>{5, 4, 3, 2, 1, 0, 0}));
}

TEST(MutantJuke, WithoutTheInitiativeItWaitsTwoTicksBeforeItMoves) {
  struct Case {
    const char* what;
    bool behind;  // the mutant opens the turn out of a move the opponent was free before
    std::vector<std::int64_t> ticks;
  };
  // Without the initiative the counter holds at its full 6 for two ticks and then runs down as
  // usual, which gives 6, 6, 5, 4 in place of 5, 4, 3, 2.
  for (const Case& c :
       {Case{"with the initiative", false, {5, 4, 3, 2}}, Case{"without it", true, {6, 6, 5, 4}}}) {
    SCOPED_TRACE(c.what);
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    match.mutant().set_pos(-200, 0);
    match.opponent().set_pos(200, 0);
    if (c.behind) {
      // The opponent's taunt runs on past the next turn, so its state is the older one there.
      ASSERT_TRUE(match.submit("Wait", {}, {}, "Taunt"));
      // Steps off the turn just answered before waiting for the next one.
      match.ticks(1);
      ASSERT_TRUE(match.until_turns());
      ASSERT_EQ(match.opponent().current_state_name(), "Taunt");
    }
    match.mutant().juke_pips = 2;
    const std::vector<std::int64_t> seen = juke_ticks_after(match, "Swipe", juke(0, 0), 4);
    // Initiative is not set by hand in this test; the turn itself settles it. This confirms that
    // the setup produced the intended case before the tick counts are compared.
    EXPECT_EQ(match.mutant().initiative, !c.behind);
    EXPECT_EQ(seen, c.ticks);
  }
}

TEST(MutantJuke, SideJukeStepsOnEachOfItsFourTicks) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  m.initiative = true;
  m.juke_pips = 2;
  std::vector<std::int64_t> steps;
  const std::int64_t start = match.game().current_tick;
  std::int64_t x = m.get_pos().x;
  // Waiting adds no movement of its own, so the steps measured come from the juke.
  ASSERT_TRUE(match.submit("Wait", {}, juke(1, 0)));
  for (std::int64_t tick = start + 1; tick <= start + 5; ++tick) {
    match.until_tick(tick);
    steps.push_back(m.get_pos().x - x);
    x = m.get_pos().x;
  }
  // 12 x 0.7 in neutral, x 1.4 toward the opponent: 11.76 a tick.
  for (int i = 0; i < 4; ++i) EXPECT_GE(steps[i], 11) << "tick " << i;
  // The fifth tick is past the juke's four, so the step must be smaller. Positions are whole
  // units, so a speed of 11.76 shows up as steps of 11 or 12.
  EXPECT_LT(steps[4], 11);
}

TEST(MutantJuke, RefusedBesideABackDashAndWhileTheOpponentCombos) {
  {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    // Six pips is the maximum, and a neutral juke costs one, so a refusal here can't be for lack
    // of pips.
    match.mutant().juke_pips = 6;
    juke_ticks_after(match, "DashBackward", juke(0, 0), 1);
    EXPECT_EQ(match.mutant().juke_pips, 6);
    EXPECT_FALSE(match.mutant().juked_this_turn);
  }
  {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    match.mutant().juke_pips = 6;
    match.opponent().combo_count = 2;
    // juke_fault gives the reason directly; playing the record afterwards shows that the same rule
    // holds in the match, with no pips spent and no juke begun.
    EXPECT_EQ(match.mutant().juke_fault(0, 0), "no juke while the opponent combos");
    juke_ticks_after(match, "Swipe", juke(0, 0), 1);
    EXPECT_EQ(match.mutant().juke_pips, 6);
    EXPECT_FALSE(match.mutant().juked_this_turn);
  }
}

TEST(MutantJuke, ActionCheckRefusesAMalformedDirection) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  // 5 is not a direction, so the whole action is refused. A null juke_dir, checked next, simply
  // means no juke and passes.
  const Dictionary bad{{"juke_dir", Dictionary{{"x", std::int64_t{5}}, {"y", std::int64_t{0}}}}};
  EXPECT_FALSE(sim::check_action(match.mutant(), "Swipe", {}, bad, sim::ActionSource::Replay));
  EXPECT_TRUE(sim::check_action(match.mutant(), "Swipe", {}, Dictionary{{"juke_dir", engine::Variant()}},
                                sim::ActionSource::Replay));
}

TEST(MutantPips, ClampAndVanishUnderPenalty) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  // 2 + 10 is cut to the cap of 6, and 6 - 10 stops at 0.
  m.add_juke_pips(10);
  EXPECT_EQ(m.juke_pips, 6);
  m.add_juke_pips(-10);
  EXPECT_EQ(m.juke_pips, 0);
  // Starting at 5 leaves room for one pip under the cap, so the gain from being parried is
  // visible.
  m.juke_pips = 5;
  m.on_parried();
  EXPECT_EQ(m.juke_pips, 6);
  m.penalty_ticks = 30;
  // The penalty takes effect as the match ticks, and a single tick is enough to take all six pips.
  juke_ticks_after(match, "Wait", {}, 1);
  EXPECT_EQ(m.juke_pips, 0);
}

}  // namespace
}  // namespace characters::test
