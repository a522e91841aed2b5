// A golden match of the cowboy against himself: a fixed script of quick shots (one kept drawn), the
// dodging shot, the shot super, the after-image with shift, hindsight and detonation, the 1000 Cuts
// install, teleports, the lasso, the gun thrown and reeled back, and a draw on hit (P1 starts with three bars, P2 with two); a record
// that is not offered yet waits a few turns with "Continue", with the whole-match state hash pinned
// every 20 ticks and at the end.
// When a change is meant to move the hashes, run with STILLFRAME_PRINT_GOLDEN=1, check that the first
// row that moved is explained, and paste the printed table over the pinned one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "characters/CowboyMatch.h"

namespace characters::test {
namespace {

using engine::Dictionary;

const std::vector<Dictionary> P1 = {
    act("Shoot2", xy(100, -20)),
    act("Shoot", Dictionary{{"Shots", Dictionary{{"count", std::int64_t{2}}}}, {"Direction", xy(100, 0)}}),
    act("Foresight", xy(-60, -40)),
    act("Continue", {}, Dictionary{{"shift", true}}),
    act("ImpaleTeleport"),
    act("1000Cuts"),
    act("Teleport", xy(100, 0)),
    act("HSlash", xy(1, 0)),
    act("Lasso", xy(100, 0)),
    act("Continue"),
    act("GunThrow", xy(0, -30)),
    act("GunReel"),
};

const std::vector<Dictionary> P2 = {
    act("Pommel", {}, Dictionary{{"gun_cancel", true}}),
    act("Continue"),
    act("LowSlash"),
    act("3Combo"),
    act("Stinger"),
    act("Continue", {}, Dictionary{{"hindsight", true}}),
    act("UpwardSwipe"),
    act("Continue", {}, Dictionary{{"detonate", true}}),
    act("PointBlank", xy(100, 0)),
    act("Shoot2", Dictionary{{"x", std::int64_t{100}}, {"y", std::int64_t{-10}}, {"holster", false}}),
    act("ShootDodge", Dictionary{{"x", std::int64_t{80}}, {"y", std::int64_t{0}}, {"holster", true}}),
    act("VSlash"),
};

// clang-format off
const std::vector<std::pair<std::int64_t, std::uint32_t>> PINNED = {
    {0, 0xbfa2d6e1}, {20, 0x15382cfa}, {40, 0x8ba3a6aa}, {60, 0x97a2e8ce},
    {80, 0xe8e86823}, {100, 0xe6997b5a}, {120, 0x2dfb0a54}, {140, 0xc49abae4},
    {160, 0x12eb7972}, {180, 0x9e8048f8}, {200, 0x3a50fcb6}, {220, 0x526e6fe7},
    {240, 0x672bd656}, {260, 0xf865bb7a}, {280, 0xef64f3d8}, {300, 0xef42adc6},
    {320, 0x2e480dfd}, {340, 0xc6b0113d}, {360, 0xadc022d6}, {380, 0x90631c22},
    {400, 0x13faf15b}, {401, 0xdcd9f01e},
};
// clang-format on

TEST(CowboyGoldenTest, PlaysToThePinnedHashes) {
  CowboyMatch match("Cowboy", 7, 400);
  match.cowboy().supers_available = 3;
  match.opponent().supers_available = 2;
  const CowboyMatch::Played played = match.play(P1, P2, 20);
  if (std::getenv("STILLFRAME_PRINT_GOLDEN")) {
    for (std::size_t i = 0; i < played.points.size(); ++i)
      std::printf("%s{%lld, 0x%08x},%s", i % 4 == 0 ? "    " : " ",
                  static_cast<long long>(played.points[i].first), played.points[i].second,
                  i % 4 == 3 ? "\n" : "");
    std::printf("\n");
    for (const std::string& r : played.refusals) std::printf("refused: %s\n", r.c_str());
    std::printf("bullets %lld/%lld bars %lld/%lld\n", static_cast<long long>(match.cowboy().bullets_left),
                static_cast<long long>(match.rival()->bullets_left),
                static_cast<long long>(match.cowboy().supers_available),
                static_cast<long long>(match.opponent().supers_available));
  }
  // The script reaches what it is for: both cowboys spent bullets.
  EXPECT_LT(match.cowboy().bullets_left, 6);
  EXPECT_LT(match.rival()->bullets_left, 6);
  EXPECT_TRUE(played.refusals.empty()) << ::testing::PrintToString(played.refusals);
  EXPECT_EQ(played.points, PINNED);
}

}  // namespace
}  // namespace characters::test
