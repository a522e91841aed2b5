// `run` with "Undo" in the script: the match is rebuilt from its record, the turn taken back opens
// again at the same tick with the same state, and play goes on as if the undone turn had never been
// played. Also the record a finished run saves.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "sim/replay/ReplayFile.h"
#include "tools/MatchCommandTestSupport.h"

namespace tools::test {
namespace {

std::vector<engine::Dictionary> turn_lines(const SimRun& run) {
  std::vector<engine::Dictionary> lines = run.lines();
  std::erase_if(lines,
                [](const engine::Dictionary& line) { return line.has("refused") || line.has("saved"); });
  return lines;
}

struct UndoCase {
  const char* name;
  // The script with the undo, and the script that plays the same match without the turns taken back.
  const char* with_undo;
  const char* without;
  // Line i of the undo run shows the turn taken back opening again: it equals line `same_as`, and
  // from line i on the undo run prints what the plain run prints from line `plain_from` on.
  std::size_t reopened;
  std::size_t same_as;
  std::size_t plain_from;
};

class RunUndoTest : public ::testing::TestWithParam<UndoCase> {};

TEST_P(RunUndoTest, TheTurnTakenBackOpensAgainAndPlayGoesOnFromIt) {
  const UndoCase& c = GetParam();
  ScratchFolder folder(std::string("run-undo-") + c.name);
  const std::string match = folder.write("match.json", base_match_json(400, 160, 21));
  const SimRun undone = folder.run("run " + match + " --actions " + folder.write("undo.json", c.with_undo) +
                                   " --save-replay undone");
  const SimRun plain = folder.run("run " + match + " --actions " + folder.write("plain.json", c.without));
  ASSERT_EQ(undone.code, 0) << undone.err;
  ASSERT_EQ(plain.code, 0) << plain.err;

  const std::vector<engine::Dictionary> lines = turn_lines(undone);
  const std::vector<engine::Dictionary> expected = turn_lines(plain);
  ASSERT_GT(lines.size(), c.reopened);
  ASSERT_GT(expected.size(), c.plain_from);
  EXPECT_EQ(lines[c.reopened], lines[c.same_as]);
  for (std::size_t i = 0; i < c.reopened && i < c.same_as + 1; ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  EXPECT_EQ(
      std::vector<engine::Dictionary>(lines.begin() + static_cast<std::ptrdiff_t>(c.reopened), lines.end()),
      std::vector<engine::Dictionary>(expected.begin() + static_cast<std::ptrdiff_t>(c.plain_from),
                                      expected.end()));

  // The record holds only what was finally played: its replay ends where the run ended.
  const SimRun replay =
      folder.run("replay '" + (folder.path() / "user" / "replay" / "undone.replay").string() + "'");
  ASSERT_EQ(replay.code, 0) << replay.err;
  ASSERT_FALSE(replay.lines().empty());
  EXPECT_EQ(replay.lines().back(), lines.back());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RunUndoTest,
    ::testing::Values(
        // Side 1 takes back the second turn; side 2's record waits for the turn that opens again.
        UndoCase{
            "second_turn",
            R"({"1": [{"action": "DashForward"}, {"action": "Jump"}, {"action": "Undo"}, {"action": "Grab"}],
                     "2": [{"action": "ParryHigh"}, {"action": "DashBackward"}, {"action": "Roll"}]})",
            R"({"1": [{"action": "DashForward"}, {"action": "Grab"}],
                     "2": [{"action": "ParryHigh"}, {"action": "Roll"}]})",
            3, 1, 1},
        // Side 2 asks, and the first turn of the match (before the first tick) opens again.
        UndoCase{"first_turn",
                 R"({"1": [{"action": "DashForward"}, {"action": "Jump"}],
                     "2": [{"action": "ParryHigh"}, {"action": "Undo"}, {"action": "Roll"}]})",
                 R"({"1": [{"action": "Jump"}], "2": [{"action": "Roll"}]})", 2, 0, 0},
        // Two undos in a row take back two turns.
        UndoCase{
            "twice",
            R"({"1": [{"action": "DashForward"}, {"action": "Jump"}, {"action": "Undo"}, {"action": "Undo"},
                           {"action": "Grab"}],
                     "2": [{"action": "ParryHigh"}, {"action": "DashBackward"}, {"action": "Roll"}]})",
            R"({"1": [{"action": "Grab"}], "2": [{"action": "Roll"}]})", 4, 0, 0},
        // An undo at the very first turn has nothing to take back: the same turn opens again.
        UndoCase{"nothing_to_take_back",
                 R"({"1": [{"action": "Undo"}, {"action": "Jump"}], "2": [{"action": "Roll"}]})",
                 R"({"1": [{"action": "Jump"}], "2": [{"action": "Roll"}]})", 1, 0, 0}),
    [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

TEST(RunSaveTest, AFinishedRunIsSavedFinishedWithItsEndReason) {
  ScratchFolder folder("run-save-finished");
  const std::string match = folder.write("match.json", base_match_json(90, 150));
  const SimRun run = folder.run("run " + match + " --save-replay ended");
  ASSERT_EQ(run.code, 0) << run.err;
  const sim::ReplayReadResult saved =
      sim::read_replay_file(folder.path() / "user" / "replay" / "ended.replay");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->frames.get("finished"), engine::Variant(true));
  EXPECT_EQ(saved->frames.get("end_reason"), engine::Variant("timeout"));
}

}  // namespace
}  // namespace tools::test
