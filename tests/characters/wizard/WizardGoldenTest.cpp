// A golden match of the wizard against itself: a fixed script in which one side summons the orb,
// pushes it, calls its lightning locked, tethers to it while hovering, calls its sword, draws moisture
// and spends it on a geyser, and the other throws a spark bomb and detonates it, conjures and launches
// a telekinesis object and uses its projectiles and wind (both sides start with three bars); a record
// that is not offered yet waits a few turns with "Continue", with the whole-match state hash pinned
// every 20 ticks and at the end. When a change is meant to move the hashes, run with
// STILLFRAME_PRINT_GOLDEN=1, check that the first row that moved is explained, and paste the printed
// table over the pinned one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "WizardMatch.h"

namespace characters::test {
namespace {

using engine::Dictionary;

const std::vector<Dictionary> P1 = {
    act("SummonOrb"),
    act("StaffJab", {}, Dictionary{{"orb_push", xy(1, 0)}}),
    act("CallLightning", {}, Dictionary{{"lock_orb", true}}),
    act("Tether"),
    act("Continue", {}, Dictionary{{"hover", true}}),
    act("OrbSlash", {}, Dictionary{{"lock_orb", false}}),
    act("Continue"),
    act("DrawMoisture"),
    act("Geyser",
        Dictionary{{"Charge", Dictionary{{"count", std::int64_t{1}}}}, {"Direction", xy(30, -100)}}),
    act("FlameWave"),
    act("TomeSmash"),
};

const std::vector<Dictionary> P2 = {
    act("DashBackward"),
    act("EnergyBomb"),
    act("Continue", {}, Dictionary{{"detonate", true}}),
    act("ConjurePebble"),
    act("Launch", xy(100, -20)),
    act("MagicMissile", xy(100, 0)),
    act("VileClutch", Dictionary{{"x", std::int64_t{60}}}),
    act("Sandstorm", xy(-100, 0)),
    act("Liftoff", xy(70, -70)),
    act("AirStaff"),
};

// clang-format off
const std::vector<std::pair<std::int64_t, std::uint32_t>> PINNED = {
    {0, 0x077436c2}, {20, 0x86cb4284}, {40, 0x0e61c333}, {60, 0x196bb9e1},
    {80, 0xf4d460ea}, {100, 0x374cd576}, {120, 0xac4a47b3}, {140, 0xd61124a1},
    {160, 0x0cb51a8e}, {180, 0x82235a46}, {200, 0xa34d3830}, {220, 0x1c261438},
    {240, 0x35a369c1}, {260, 0x9a2c8102}, {280, 0xd5ab5c89}, {300, 0x2a363dc1},
    {320, 0x1c2049c4}, {340, 0x96ca69a9}, {360, 0xe380c779}, {380, 0x092eb96c},
    {400, 0x719c971d}, {420, 0x48dc0355}, {440, 0x905bc84b}, {460, 0x2d3e402b},
    {480, 0x02b5ce7b}, {500, 0x1932ef14}, {520, 0x246f6eab}, {540, 0x66c16213},
    {560, 0x482fac38}, {580, 0xdb8f16d8}, {600, 0x2478b6a4}, {601, 0xb0379b54},
};
// clang-format on

TEST(WizardGoldenTest, PlaysToThePinnedHashes) {
  WizardMatch match("Wizard", 11, 600);
  match.wizard().supers_available = 3;
  match.opponent().supers_available = 3;
  const WizardMatch::Played played = match.play(P1, P2, 20);
  if (std::getenv("STILLFRAME_PRINT_GOLDEN")) {
    for (std::size_t i = 0; i < played.points.size(); ++i)
      std::printf("%s{%lld, 0x%08x},%s", i % 4 == 0 ? "    " : " ",
                  static_cast<long long>(played.points[i].first), played.points[i].second,
                  i % 4 == 3 ? "\n" : "");
    std::printf("\n");
    for (const std::string& r : played.refusals) std::printf("refused: %s\n", r.c_str());
  }
  EXPECT_TRUE(played.refusals.empty()) << ::testing::PrintToString(played.refusals);
  EXPECT_EQ(played.points, PINNED);
}

}  // namespace
}  // namespace characters::test
