// A golden match of the robot against the ninja: a fixed script that throws and arms the grenade,
// magnetizes it, fires a missile volley and an arcing one, flies after a jump, takes armor into a
// heavy, calls the orbital strike and steers it, and ends on the pile driver super (the robot starts
// with three bars and a full strike meter); a record that is not offered yet waits a few turns with
// "Continue", with the whole-match state hash pinned every 20 ticks and at the end.
// When a change is meant to move the hashes, run with STILLFRAME_PRINT_GOLDEN=1, check that the first
// row that moved is explained, and paste the printed table over the pinned one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "characters/RobotMatch.h"

namespace characters::test {
namespace {

using engine::Dictionary;

const std::vector<Dictionary> P1 = {
    act("Grenade", xy(60, -80)),
    act("Magnetize"),
    act("Continue", {}, Dictionary{{"nade_activated", true}, {"bounce", xy(0, -100)}}),
    act("MissileVolley", xy(100, 0)),
    act("MissileVolley", xy(100, -100)),
    act("Jump", xy(30, -100)),
    act("Continue", {}, Dictionary{{"fly_dir", xy(1, 0)}, {"fly_enabled", true}}),
    act("AirHammer"),
    act("HammerFist", {}, Dictionary{{"armor_enabled", true}}),
    act("LOIC",
        Dictionary{{"Self", false}, {"Delay", Dictionary{{"x", std::int64_t{0}}}}, {"Dir", xy(1, 0)}}),
    act("Continue", {}, Dictionary{{"loic_dir", xy(-1, 0)}}),
    act("Chainsaw", Dictionary{{"Start", xy(100, 0)}, {"End", xy(0, -100)}}),
    act("PileDriver"),
};

const std::vector<Dictionary> P2 = {
    act("DashForward", Dictionary{{"x", std::int64_t{60}}}),
    act("Jab"),
    act("Continue"),
    act("LowKick"),
    act("SnapKick"),
    act("Continue"),
    act("Uppercut"),
    act("GroundedSweep"),
};

// clang-format off
const std::vector<std::pair<std::int64_t, std::uint32_t>> PINNED = {
    {0, 0xb50e2f8c}, {20, 0x48b8f70b}, {40, 0x7e8cbcb8}, {60, 0xbe90c28d},
    {80, 0x31666e3a}, {100, 0x9e9bb837}, {120, 0x3f17b76e}, {140, 0x5e1a8e79},
    {160, 0xd618304f}, {180, 0x68b73d5c}, {200, 0x539b43a5}, {220, 0x53a72cf1},
    {240, 0xbcee0884}, {260, 0xb26b0db2}, {280, 0xc9c3789d}, {300, 0x48bc8d50},
    {320, 0x2e1e2781}, {340, 0xed61c0b7}, {360, 0x6aea7cb0}, {380, 0x27522d04},
    {400, 0x0b54539c}, {420, 0xe84a4687}, {440, 0xd4d124a8}, {460, 0x31de3da0},
    {480, 0x38658bf5}, {500, 0xb5f89d7e}, {501, 0xd82d3000},
};
// clang-format on

TEST(RobotGoldenTest, PlaysToThePinnedHashes) {
  RobotMatch match("Ninja", 7, 500);
  match.robot().supers_available = 3;
  match.robot().loic_meter = robo::Robot::LOIC_METER;
  const RobotMatch::Played played = match.play(P1, P2, 20);
  if (std::getenv("STILLFRAME_PRINT_GOLDEN")) {
    for (std::size_t i = 0; i < played.points.size(); ++i)
      std::printf("%s{%lld, 0x%08x},%s", i % 4 == 0 ? "    " : " ",
                  static_cast<long long>(played.points[i].first), played.points[i].second,
                  i % 4 == 3 ? "\n" : "");
    std::printf("\n");
    for (const std::string& r : played.refusals) std::printf("refused: %s\n", r.c_str());
  }
  // The script reaches what it is for: the strike (two bars) and the pile driver (one) were called.
  EXPECT_EQ(match.robot().supers_available, 0);
  EXPECT_TRUE(played.refusals.empty()) << ::testing::PrintToString(played.refusals);
  EXPECT_EQ(played.points, PINNED);
}

}  // namespace
}  // namespace characters::test
