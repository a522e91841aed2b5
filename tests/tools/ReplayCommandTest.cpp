// `replay`: a replay saved by `run` plays back to the same lines; files that are no replay are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/MatchCommandTestSupport.h"

namespace tools::test {
namespace {

// Plays matches through `run` with --save-replay, hands the saved file to `replay`, and expects
// the same output line for line. The run has to succeed first, because it writes the file under
// user/replay in the ScratchFolder that `replay` then reads. Its closing "saved" line is checked
// and dropped before the comparison, as a playback prints none. What remains ends in the end line
// with its hash, so the final state is compared as well as the turns. Arguments that lead to no
// replay must instead give exit code 2 and a message.
TEST(ReplayCommandTest, ASavedRunPlaysBackToEveryTurnLineAndTheFinalHash) {
  ScratchFolder folder("replay-roundtrip");
  const std::string match = folder.write("match.json", base_match_json(400, 160, 21));
  const std::string actions = folder.write(
      "actions.json",
      R"({"1": [{"action": "DashForward"}, {"action": "Grab"}, {"action": "Jump", "extra": {"DI": {"x": 30, "y": -20}}}],
          "2": [{"action": "ParryHigh"}, {"action": "DashBackward"}, {"action": "Roll"}]})");
  const SimRun run = folder.run("run " + match + " --actions " + actions + " --save-replay roundtrip");
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<engine::Dictionary> expected = run.lines();
  ASSERT_GE(expected.size(), 4u);
  ASSERT_EQ(expected.back(), (engine::Dictionary{{"saved", "roundtrip.replay"}}));
  expected.pop_back();
  // A refusal is the run's own business: the replay holds what was played instead.
  std::erase_if(expected, [](const engine::Dictionary& line) { return line.has("refused"); });

  const SimRun replay =
      folder.run("replay '" + (folder.path() / "user" / "replay" / "roundtrip.replay").string() + "'");
  ASSERT_EQ(replay.code, 0) << replay.err;
  EXPECT_EQ(replay.lines(), expected);
}

TEST(ReplayCommandTest, AForfeitEndsTheMatchForTheOtherSideAndItsReplayEndsAlike) {
  struct Case {
    const char* what;
    const char* actions;
    std::int64_t winner;
  };
  // At the first turn, and later, out of a dash, with the other side attacking meanwhile.
  const Case cases[] = {
      {"side 1 at once", R"({"1": [{"action": "Forfeit"}]})", 2},
      {"side 1 after a dash", R"({"1": [{"action": "DashForward"}, {"action": "Forfeit"}],
                                  "2": [{"action": "Continue"}, {"action": "Grab"}]})",
       2},
      {"side 2", R"({"1": [{"action": "DashForward"}], "2": [{"action": "Forfeit"}]})", 1},
  };
  // ASSERT returns from the whole test, so a failed run here also skips the cases after it; the
  // EXPECT checks let the loop go on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder("replay-forfeit");
    const std::string match = folder.write("match.json", base_match_json(600, 160, 5));
    const std::string actions = folder.write("actions.json", c.actions);
    const SimRun run = folder.run("run " + match + " --actions " + actions + " --save-replay gave-up");
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<engine::Dictionary> expected = run.lines();
    ASSERT_GE(expected.size(), 3u);
    ASSERT_EQ(expected.back(), (engine::Dictionary{{"saved", "gave-up.replay"}}));
    expected.pop_back();
    // The forfeit has to be accepted as an action. It also matters for the comparison below, where
    // refused lines are not filtered out as they are in the round trip above.
    EXPECT_FALSE(std::any_of(expected.begin(), expected.end(),
                             [](const engine::Dictionary& line) { return line.has("refused"); }));
    // Taken only after pop_back, so it refers to the end line and not to the saved line; expected
    // must stay unchanged while the reference is in use.
    const engine::Dictionary& end = expected.back();
    EXPECT_EQ(end.get("end_reason"), engine::Variant("forfeit"));
    EXPECT_EQ(int_of(end, "winner"), c.winner);
    // Given up long before the time runs out.
    EXPECT_LT(int_of(end, "tick"), 100);

    const SimRun replay =
        folder.run("replay '" + (folder.path() / "user" / "replay" / "gave-up.replay").string() + "'");
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_EQ(replay.lines(), expected);
  }
}

// Random matches between fighters with attacks: hits, combos and knockdowns play back to the lines the
// live match printed, turn by turn, down to the final hash.
TEST(ReplayCommandTest, RandomMatchesWithAttacksPlayBackToTheLinesTheyPrintedLive) {
  ScratchFolder folder("replay-random");
  const std::string scenes = STILLFRAME_SOURCE_DIR "/tests/sim/match/fixtures";
  // The match and its own seed 5 stay fixed; only the --random value changes, from 1 to 12, so the
  // runs differ in what is played and not in how they are set up.
  const std::string match = folder.write(
      "match.json",
      R"({"selected_characters": {"1": {"name": "res://Brawler"}, "2": {"name": "res://Brawler"}},
          "seed": 5, "stage_width": 1100, "game_length": 900, "char_distance": 60})");
  for (int seed = 1; seed <= 12; ++seed) {
    const std::string name = "random" + std::to_string(seed);
    const SimRun run = folder.run("--scenes '" + scenes + "' run " + match + " --random " +
                                  std::to_string(seed) + " --save-replay " + name);
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<engine::Dictionary> expected = run.lines();
    ASSERT_EQ(expected.back(), (engine::Dictionary{{"saved", name + ".replay"}}));
    expected.pop_back();
    const SimRun replay = folder.run("--scenes '" + scenes + "' replay '" +
                                     (folder.path() / "user" / "replay" / (name + ".replay")).string() + "'");
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_EQ(replay.lines(), expected) << "seed " << seed;
  }
}

TEST(ReplayCommandTest, AFileThatIsNoReplayIsRefusedWithExitCode2) {
  ScratchFolder folder("replay-bad");
  struct Case {
    std::string args;
    const char* err_fragment;
  };
  // No FILE and two FILEs get the same message, the first for too few arguments and the second for
  // too many. The other two cases name a path: one was never written, the other exists but holds
  // plain text.
  const std::vector<Case> cases = {
      {"replay", "expected one FILE"},
      {"replay " + (folder.path() / "absent.replay").string(), "absent.replay"},
      {"replay " + folder.write("junk.replay", "not a replay at all"), "junk.replay"},
      {"replay a b", "expected one FILE"},
  };
  for (const Case& c : cases) {
    const SimRun run = folder.run(c.args);
    EXPECT_EQ(run.code, 2) << c.args;
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_NE(run.err.find(c.err_fragment), std::string::npos) << c.args << "\nstderr: " << run.err;
  }
}

}  // namespace
}  // namespace tools::test
