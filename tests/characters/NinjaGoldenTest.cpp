// A golden match of the ninja against itself: a fixed script that stores and releases momentum, throws
// and merges shurikens, fires the hook, plants a bomb and detonates it, summons both helpers, swaps
// places, and uses both supers (both sides start with two bars); a record that is not offered yet
// waits a few turns with "Continue", with the whole-match state hash pinned every 20 ticks and at the end.
// When a change is meant to move the hashes, run with STILLFRAME_PRINT_GOLDEN=1, check that the first
// row that moved is explained, and paste the printed table over the pinned one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "NinjaMatch.h"

namespace characters::test {
namespace {

using engine::Dictionary;

const std::vector<Dictionary> P1 = {
    act("DashForward", Dictionary{{"x", std::int64_t{60}}}),
    act("StoreMomentum"),
    act("Fireball", xy(100, 0)),
    act("Fireball", xy(100, 0)),
    act("Summon", xy(1, 0)),
    act("SwapPlaces"),
    act("Jab", {}, Dictionary{{"release", true}, {"release_dir", xy(100, -20)}}),
    act("Continue"),
    act("StickyBomb", true),
    act("Continue", {}, Dictionary{{"explode", true}}),
    act("GrapplingHook", xy(70, -70)),
    act("Continue", {}, Dictionary{{"pull", true}}),
    act("QuickSlash", Dictionary{{"Attack", std::int64_t{1}}, {"Direction", xy(100, 0)}}),
    act("Continue"),
    act("Uppercut"),
};

const std::vector<Dictionary> P2 = {
    act("Summon", xy(0, 1)),
    act("Continue"),
    act("Caltrops"),
    act("Continue"),
    act("HitGrab", Dictionary{{"x", std::int64_t{80}}}),
    act("Continue"),
    act("LowKick"),
    act("SnapKick"),
    act("NunChukHeavy"),
    act("NunChukLight", false),
    act("BackSway"),
    act("GroundedSweep"),
};

// clang-format off
const std::vector<std::pair<std::int64_t, std::uint32_t>> PINNED = {
    {0, 0x96257d32}, {20, 0x87e2d420}, {40, 0x87a0b337}, {60, 0x7da96ce7},
    {80, 0x310fbdeb}, {100, 0xfd299304}, {120, 0x79b7340f}, {140, 0x40a51689},
    {160, 0x35810f1d}, {180, 0xc19371bb}, {200, 0xde0be551}, {220, 0x6d84e68f},
    {240, 0x52634868}, {260, 0x1ff57df0}, {280, 0x16b8de55}, {300, 0xb934dd98},
    {320, 0x7626a50b}, {340, 0x9629dfe2}, {360, 0xb1e93acb}, {380, 0xbb909340},
    {400, 0x0f9809d4}, {401, 0x86fea774},
};
// clang-format on

TEST(NinjaGoldenTest, PlaysToThePinnedHashes) {
  NinjaMatch match(true, 7, 400);
  // Both sides start with two bars, so the supers and the release are in reach.
  match.ninja().supers_available = 2;
  match.opponent().supers_available = 2;
  const NinjaMatch::Played played = match.play(P1, P2, 20);
  if (std::getenv("STILLFRAME_PRINT_GOLDEN")) {
    for (std::size_t i = 0; i < played.points.size(); ++i)
      std::printf("%s{%lld, 0x%08x},%s", i % 4 == 0 ? "    " : " ",
                  static_cast<long long>(played.points[i].first), played.points[i].second,
                  i % 4 == 3 ? "\n" : "");
    std::printf("\n");
    for (const std::string& r : played.refusals) std::printf("refused: %s\n", r.c_str());
  }
  // The script reaches what it is for: a swap, and both of the ninja's bars spent (release, slash).
  EXPECT_EQ(match.ninja().substituted_objects.size(), 1u);
  EXPECT_EQ(match.ninja().supers_available, 0);
  EXPECT_TRUE(played.refusals.empty()) << ::testing::PrintToString(played.refusals);
  EXPECT_EQ(played.points, PINNED);
}

}  // namespace
}  // namespace characters::test
