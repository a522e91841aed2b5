// A golden match of the mutant against itself: a fixed script that jukes (neutral, toward, upward
// out of a jump), taunts for pips and a bar, dashes, fires the shockwave and both thorn barrages,
// spends the bar on the frenzy, throws and blooms the gas bomb, bites, reaches with the rebirth and
// slashes; a record that is not offered yet waits a few turns with "Continue",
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
    act("GasBomb", Dictionary{{"x", std::int64_t{70}}, {"y", std::int64_t{-70}}}),
    act("BiteGrab"),
    act("Wait", {}, Dictionary{{"bloom", true}}),
    act("Rebirth"),
    act("AcidSlashH"),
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
    act("AcidSlashJ", Dictionary{{"x", std::int64_t{100}}, {"y", std::int64_t{-100}}}),
    act("Swipe", Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{1}}}),
    act("GroundSpike"),
};

// clang-format off
const std::vector<std::pair<std::int64_t, std::uint32_t>> PINNED = {
    {0, 0x3dd1051c}, {20, 0xe7dbde7b}, {40, 0x1c99865d}, {60, 0x7daf08e1},
    {80, 0xf83aa3a6}, {100, 0xfff12a45}, {120, 0xcef555c8}, {140, 0x9e813e17},
    {160, 0x4c296e77}, {180, 0x6a7dcdb2}, {200, 0x6c479388}, {220, 0x1475b5a5},
    {240, 0x4a4a178c}, {260, 0x804b1532}, {280, 0x828e47b9}, {300, 0x0c358631},
    {320, 0xe13f67f8}, {340, 0xc295f786}, {360, 0x47d69c43}, {380, 0x761e0cb1},
    {400, 0xecc4854e}, {420, 0x36263cde}, {440, 0xaa3cd9d6}, {460, 0x868163f7},
    {480, 0x9d7945ce}, {500, 0xb0da1fb9}, {520, 0xad8ccf4a}, {540, 0xd20ab591},
    {560, 0x04f5533b}, {580, 0x4a049ec9}, {600, 0xf40817f7}, {620, 0x757b98d7},
    {640, 0x37b3ae65}, {660, 0x6b224973}, {680, 0x4c889bb5}, {700, 0xa52eb211},
    {720, 0x78937ece}, {740, 0x8d2fcadf}, {760, 0x0c2e4b6c}, {780, 0x1f802a81},
    {800, 0x62a209ae}, {820, 0xabb0ff33}, {840, 0x1b47778a}, {860, 0x70a6c406},
    {880, 0x62ad61a3}, {900, 0xefdb193b}, {901, 0xe572ecfe},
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
  EXPECT_FALSE(match.mutant().gas_bomb_projectile.empty());
  EXPECT_TRUE(played.refusals.empty()) << ::testing::PrintToString(played.refusals);
  EXPECT_EQ(played.points, PINNED);
}

}  // namespace
}  // namespace characters::test
