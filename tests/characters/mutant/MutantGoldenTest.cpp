// A golden match of the mutant against itself: a fixed script that jukes (neutral, toward, upward
// out of a jump), taunts for pips and a bar, dashes, fires the shockwave and both thorn barrages, and
// spends the bar on the frenzy; a record that is not offered yet waits a few turns with "Continue",
// with the whole-match state hash pinned every 20 ticks and at the end. When a change is meant to
// move the hashes, run with STILLFRAME_PRINT_GOLDEN=1, check that the first row that moved is
// explained, and paste the printed table over the pinned one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "characters/mutant/MutantMatch.h"

namespace characters::test {
namespace {

using engine::Dictionary;

Dictionary act(const char* action, engine::Variant data = {}, engine::Variant extra = {}) {
  Dictionary record{{"action", action}};
  if (!data.is_nil()) record.set("data", data);
  if (!extra.is_nil()) record.set("extra", extra);
  return record;
}

Dictionary juke(std::int64_t x, std::int64_t y) {
  return Dictionary{{"juke_dir", Dictionary{{"x", x}, {"y", y}}}};
}

const std::vector<Dictionary> P1 = {
    act("Taunt"),
    act("DashForward", Dictionary{{"x", std::int64_t{100}}}),
    act("Swipe", {}, juke(1, 0)),
    act("Kick", {}, juke(0, 0)),
    act("Shockwave"),
    act("ThornBarrage"),
    act("Jump", Dictionary{{"x", std::int64_t{60}}, {"y", std::int64_t{-100}}}),
    act("AirSwipe", {}, juke(0, -1)),
    act("ThornBarrageAir"),
    act("Frenzy"),
    act("OverheadClaw", {}, juke(1, 0)),
};

const std::vector<Dictionary> P2 = {
    act("DashForward", Dictionary{{"x", std::int64_t{50}}}),
    act("SwipeLow"),
    act("ParryHigh"),
    act("TauntCharged"),
    act("AirDash", Dictionary{{"x", std::int64_t{100}}, {"y", std::int64_t{0}}}),
    act("RisingClaw"),
    act("Shockwave"),
    act("LegSweep", {}, juke(0, 0)),
    act("Maul"),
};

// clang-format off
const std::vector<std::pair<std::int64_t, std::uint32_t>> PINNED = {
    {0, 0x3dd1051c}, {20, 0xe7dbde7b}, {40, 0x1c99865d}, {60, 0x7a5709ad},
    {80, 0xbcf87b37}, {100, 0xa0ebe18f}, {120, 0x6131aebd}, {140, 0x97d8913d},
    {160, 0x945597b4}, {180, 0xf991f07c}, {200, 0xb32ae3da}, {220, 0x1852d22b},
    {240, 0xe70397e3}, {260, 0x71b83259}, {280, 0x66a865c3}, {300, 0x36d3c03f},
    {320, 0x03d179de}, {340, 0x1b4b0935}, {360, 0x8b37fa04}, {380, 0x32c49479},
    {400, 0xe9aed938}, {420, 0xf1781406}, {440, 0x9e4edca9}, {460, 0xa9807502},
    {480, 0xaff02a71}, {500, 0x7ad329d5}, {520, 0xa24a44af}, {540, 0x8fe3de8b},
    {560, 0x283530fd}, {580, 0xb21e55ef}, {600, 0x1ef4ece9}, {620, 0xfc221092},
    {640, 0x9b79b7b7}, {660, 0xe7cbcd00}, {680, 0xc577c80a}, {700, 0xca173668},
    {720, 0x841ed81f}, {740, 0x882a9452}, {760, 0x1af986d2}, {780, 0xaa38126f},
    {800, 0xf242df74}, {820, 0xea5a1b3c}, {840, 0x9e2c0661}, {860, 0x0696c96e},
    {880, 0x23052185}, {900, 0xc0a9187f}, {901, 0x1a895021},
};
// clang-format on

TEST(MutantGoldenTest, PlaysToThePinnedHashes) {
  MutantMatch match("Mutant", 7, 900);
  const MutantMatch::Played played = match.play(P1, P2, 20);
  if (std::getenv("STILLFRAME_PRINT_GOLDEN")) {
    for (std::size_t i = 0; i < played.points.size(); ++i)
      std::printf("%s{%lld, 0x%08x},%s", i % 4 == 0 ? "    " : " ",
                  static_cast<long long>(played.points[i].first), played.points[i].second,
                  i % 4 == 3 ? "\n" : "");
    std::printf("\n");
    for (const std::string& r : played.refusals) std::printf("refused: %s\n", r.c_str());
    std::printf("p1 pips %ld hp %ld/%ld supers %ld\n", match.mutant().juke_pips, match.mutant().hp,
                match.opponent().hp, match.mutant().supers_available);
  }
  // The script reaches what it is for: the air barrage's six thorns, and the frenzy's bar spent.
  EXPECT_EQ(match.mutant().thorn_set.size(), 6u);
  EXPECT_EQ(match.mutant().supers_available, 0);
  EXPECT_TRUE(played.refusals.empty()) << ::testing::PrintToString(played.refusals);
  EXPECT_EQ(played.points, PINNED);
}

}  // namespace
}  // namespace characters::test
