// The mutant's movement states that feed its pips, through the real fighter and real action records.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "characters/mutant/MutantMatch.h"
#include "sim/object/StateInterface.h"
#include "sim/object/TimedState.h"
#include "sim/states/CharacterState.h"

namespace characters::test {
namespace {

using engine::Dictionary;

// Juke pips by the tick of `state` while the mutant stays in it, from the open turn's record on; a
// state that restarts itself (a held dash) ends the first run, whose pips are in `first`.
using PipsByTick = std::map<std::int64_t, std::int64_t>;
PipsByTick pips_by_state_tick(MutantMatch& match, const std::string& state, const engine::Variant& data = {},
                              PipsByTick* repeat = nullptr) {
  PipsByTick first;
  PipsByTick* pips = &first;
  EXPECT_TRUE(match.submit(state, data));
  bool entered = false;
  std::int64_t last = -1;
  const std::int64_t start = match.game().current_tick;
  for (std::int64_t tick = start + 1; tick < start + 120; ++tick) {
    match.until_tick(tick);
    const sim::TimedState* timed = match.mutant().current_timed_state();
    if (match.mutant().current_state_name() != state || !timed) {
      if (entered) break;
      continue;
    }
    entered = true;
    if (timed->timed_tick() < last) {
      if (!repeat || pips == repeat) break;
      pips = repeat;
    }
    last = timed->timed_tick();
    (*pips)[last] = match.mutant().juke_pips;
  }
  return first;
}

TEST(MutantTaunt, GrantsTwoPipsAtEachStepAndABar) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  match.mutant().juke_pips = 0;
  const std::int64_t supers = match.mutant().supers_available;
  const auto pips = pips_by_state_tick(match, "Taunt");
  ASSERT_TRUE(pips.count(45)) << "the taunt ran to its end";
  EXPECT_EQ(pips.at(23), 0);
  EXPECT_EQ(pips.at(24), 2);
  EXPECT_EQ(pips.at(33), 2);
  EXPECT_EQ(pips.at(34), 4);
  EXPECT_EQ(pips.at(44), 6);
  EXPECT_EQ(match.mutant().supers_available, supers + 1);
  EXPECT_FALSE(match.mutant().can_air_dash);
}

TEST(MutantTaunt, ChargedSkipsAheadForFourPipsAndTheInstall) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  match.mutant().juke_pips = 0;
  EXPECT_FALSE(dynamic_cast<sim::CharacterState*>(match.mutant().get_state("AirDash"))->is_usable());
  const auto pips = pips_by_state_tick(match, "TauntCharged");
  ASSERT_FALSE(pips.empty());
  EXPECT_EQ(pips.rbegin()->second, 4);
  EXPECT_EQ(pips.count(10), 0u) << "ticks 2 to 27 are skipped";
  EXPECT_TRUE(match.mutant().can_air_dash);
  EXPECT_TRUE(match.mutant().is_in_install_super());
}

struct DashCase {
  const char* what;
  std::int64_t distance;
  std::int64_t pips_gained;
};

class MutantDashPip : public ::testing::TestWithParam<DashCase> {};

TEST_P(MutantDashPip, AFreshDashEarnsAPipOnlyAtFullDistance) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  match.mutant().juke_pips = 0;
  PipsByTick repeat;
  const PipsByTick pips =
      pips_by_state_tick(match, "DashForward", Dictionary{{"x", GetParam().distance}}, &repeat);
  ASSERT_TRUE(pips.count(4));
  EXPECT_EQ(pips.at(3), 0);
  EXPECT_EQ(pips.at(4), GetParam().pips_gained);
  // Continuing holds the dash: it restarts itself, and a repeated dash earns nothing.
  ASSERT_TRUE(repeat.count(5));
  EXPECT_EQ(repeat.at(5), GetParam().pips_gained);
}

INSTANTIATE_TEST_SUITE_P(Distances, MutantDashPip,
                         ::testing::Values(DashCase{"full", 100, 1}, DashCase{"most", 99, 0},
                                           DashCase{"half", 50, 0}),
                         [](const ::testing::TestParamInfo<DashCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
}  // namespace characters::test
