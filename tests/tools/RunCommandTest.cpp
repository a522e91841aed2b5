// `run`: a scripted match played to its end, its lines, its replay save and its answers to bad input.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/match/MatchFile.h"
#include "sim/replay/ReplayNames.h"
#include "tools/MatchCommandTestSupport.h"

namespace tools::test {
namespace {

// Plays matches through the `run` command and reads its output as one dictionary per line: turns
// as they open, a "refused" line where an action is turned down, the end line, and a "saved" line
// when a replay was asked for. Some tests hold these lines against the numbers in the match data,
// others against a second run of the same match with a different script. Exit codes tell the
// outcomes apart: 0 for a match played, 1 for a replay that could not be written, 2 for bad input.
TEST(RunCommandTest, TwoBaseFightersThatOnlyContinueRunToTheirLengthAndTimeOut) {
  ScratchFolder folder("run-continue");
  const std::string match = folder.write("match.json", base_match_json(240, 180, 3, 0));
  const SimRun run = folder.run("run " + match + " --trace");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<engine::Dictionary> lines = run.lines();
  ASSERT_GE(lines.size(), 2u);

  const engine::Dictionary& first = lines.front();
  EXPECT_EQ(int_of(first, "tick"), -1);  // before the first tick
  for (const char* side : {"p1", "p2"}) {
    const engine::Dictionary fighter = first.get(side).as_dictionary();
    EXPECT_EQ(int_of(fighter, "hp"), 1500) << side;
    // Wrapping "p1" in std::string compares the text; two const char* would compare addresses. A
    // start distance of 180 puts side 1 at -180 and side 2 at 180, so they stand 360 apart.
    EXPECT_EQ(int_of(fighter, "x"), side == std::string("p1") ? -180 : 180) << side;
    EXPECT_EQ(int_of(fighter, "y"), 0) << side;
  }
  const engine::Dictionary& end = lines.back();
  EXPECT_EQ(end.get("end"), engine::Variant(true));
  EXPECT_EQ(int_of(end, "tick"), 241);  // the match ends after the tick that passes its length
  EXPECT_EQ(int_of(end, "winner"), 0);
  EXPECT_EQ(end.get("end_reason"), engine::Variant("timeout"));
  EXPECT_EQ(end.get("hash").as_string().size(), 8u);
}

TEST(RunCommandTest, HoldingInNeutralOpensATurnForBothEveryFewTicks) {
  ScratchFolder folder("run-hold");
  // Reals for the whole-number keys, as a record written by another JSON tool carries them.
  std::string json = base_match_json(600, 200);
  // The 19 characters replaced are exactly the key and its number: 13 for the quoted key, 2 for
  // the colon and space, 4 for 1100. If base_match_json stops writing the key this way, find gives
  // npos and replace throws out_of_range, so the test fails instead of running without the reals.
  json.replace(json.find("\"stage_width\": 1100"), 19, "\"stage_width\": 1100.0, \"ceiling_height\": 400.0");
  const SimRun run = folder.run("run " + folder.write("match.json", json));
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<engine::Dictionary> lines = run.lines();
  ASSERT_GE(lines.size(), 2u);
  const engine::Dictionary& end = lines.back();
  EXPECT_EQ(end.get("end_reason"), engine::Variant("timeout"));
  EXPECT_EQ(int_of(end, "winner"), 0);

  std::vector<std::int64_t> turn_ticks;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    turn_ticks.push_back(int_of(lines[i], "tick"));
    for (const char* side : {"p1", "p2"}) {
      const engine::Dictionary fighter = lines[i].get(side).as_dictionary();
      EXPECT_EQ(fighter.get("state"), engine::Variant("Wait")) << side;
      EXPECT_EQ(int_of(fighter, "hp"), 1500) << side;
    }
  }
  ASSERT_GT(turn_ticks.size(), 10u);
  // Every hold lasts the same short time, to the end of the match.
  const std::int64_t gap = turn_ticks[2] - turn_ticks[1];
  EXPECT_GT(gap, 0);
  EXPECT_LE(gap, 30);
  // Starts at 2 because the gap is measured from the second turn to the third; the stretch from
  // the opening turn to the second is held to no length.
  for (std::size_t i = 2; i < turn_ticks.size(); ++i) EXPECT_EQ(turn_ticks[i] - turn_ticks[i - 1], gap) << i;
  // No further turn would fit: with a gap of 20, a last turn at 590 passes (610), while one at 570
  // fails (590), as the turn due at 590 would be missing.
  EXPECT_GT(turn_ticks.back() + gap, 600);
}

TEST(RunCommandTest, PrintsALineAtEachTurnOpeningAndTheScriptDecidesWhatFollows) {
  ScratchFolder folder("run-turns");
  const std::string match = folder.write("match.json", base_match_json(300, 150));
  const std::string dash = folder.write("dash.json", R"({"1": [{"action": "DashForward"}]})");
  const SimRun idle = folder.run("run " + match);
  const SimRun dashing = folder.run("run " + match + " --actions " + dash);
  ASSERT_EQ(idle.code, 0) << idle.err;
  ASSERT_EQ(dashing.code, 0) << dashing.err;

  const std::vector<engine::Dictionary> idle_lines = idle.lines();
  const std::vector<engine::Dictionary> dash_lines = dashing.lines();
  ASSERT_GE(dash_lines.size(), 3u);
  // The first turn opens at the start, at full health where the match data put them.
  const engine::Dictionary& turn = dash_lines.front();
  // The script has not acted yet when the first line is printed, so the two runs must still agree
  // here; only the later lines and the final hash may part.
  EXPECT_EQ(turn, idle_lines.front());
  for (const char* side : {"p1", "p2"}) {
    const engine::Dictionary fighter = turn.get(side).as_dictionary();
    EXPECT_EQ(int_of(fighter, "hp"), 1500);
    EXPECT_EQ(int_of(fighter, "x"), side == std::string("p1") ? -150 : 150);
  }
  // The dash moves side 1 toward side 2 before the next turn.
  const engine::Dictionary next = dash_lines[1].get("p1").as_dictionary();
  EXPECT_EQ(next.get("state"), engine::Variant("DashForward"));
  EXPECT_GT(int_of(next, "x"), -150);
  EXPECT_NE(dash_lines.back().get("hash"), idle_lines.back().get("hash"));
}

TEST(RunCommandTest, ARefusedActionIsReportedAndContinueTakesItsPlace) {
  ScratchFolder folder("run-refused");
  const std::string match = folder.write("match.json", base_match_json(120, 150));
  const std::string bad = folder.write("bad.json", R"({"2": [{"action": "NoSuchMove"}]})");
  const SimRun refused = folder.run("run " + match + " --actions " + bad);
  const SimRun plain = folder.run("run " + match);
  ASSERT_EQ(refused.code, 0) << refused.err;
  std::vector<engine::Dictionary> lines = refused.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1].get("refused"), engine::Variant("NoSuchMove"));
  EXPECT_EQ(int_of(lines[1], "side"), 2);
  EXPECT_FALSE(lines[1].get("reason").as_string().empty());
  // With the refusal taken out, equality with a run that has no script shows that Continue was
  // played and that the bad action changed neither the later turns nor the final hash.
  lines.erase(lines.begin() + 1);
  EXPECT_EQ(lines, plain.lines());
}

TEST(RunCommandTest, ASavedReplayIsNamedSafelyInsideTheReplayFolder) {
  ScratchFolder folder("run-save");
  const std::string match = folder.write("match.json", base_match_json(60, 150));
  const SimRun run = folder.run("run " + match + " --save-replay 'a/b:c'");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<engine::Dictionary> lines = run.lines();
  ASSERT_FALSE(lines.empty());
  // Both the slash and the colon turn into underscores: a/b:c gives a_b_c, and .replay is added.
  EXPECT_EQ(lines.back(), (engine::Dictionary{{"saved", "a_b_c.replay"}}));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "user" / "replay" / "a_b_c.replay"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "user" / "replay" / "a"));
}

TEST(RunCommandTest, AReplayNameTooLongForAFileIsShortenedNotRefused) {
  ScratchFolder folder("run-long-name");
  const std::string match = folder.write("match.json", base_match_json(30, 150));
  const SimRun run = folder.run("run " + match + " --save-replay " + std::string(300, 'r'));
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<engine::Dictionary> lines = run.lines();
  ASSERT_FALSE(lines.empty());
  const std::string saved = lines.back().get("saved").as_string();
  // The limit counts the stem alone, so .replay comes on top of it. The 300 letters asked for must
  // exceed MAX_REPLAY_STEM_BYTES for any cutting to take place.
  EXPECT_EQ(saved, std::string(sim::MAX_REPLAY_STEM_BYTES, 'r') + ".replay");
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "user" / "replay" / saved));
}

TEST(RunCommandTest, AReplayThatCannotBeWrittenFailsTheRunNamingItsPathOnce) {
  ScratchFolder folder("run-unwritable");
  const std::string match = folder.write("match.json", base_match_json(30, 150));
  std::filesystem::create_directories(folder.path() / "user");
  // A plain file holding the name replay keeps a folder of that name from being created, so the
  // save fails without any change to access rights.
  folder.write("user/replay", "a file where the folder should be");
  const SimRun run = folder.run("run " + match + " --save-replay lost");
  EXPECT_EQ(run.code, 1);
  const std::string path = (folder.path() / "user" / "replay" / "lost.replay").string();
  const std::size_t line = run.err.find("run: ");
  ASSERT_NE(line, std::string::npos) << run.err;
  // Cuts out the one line that starts at "run: ". If no newline follows, find gives npos and the
  // huge count makes substr take the rest.
  const std::string message = run.err.substr(line, run.err.find('\n', line) - line);
  const std::size_t at = message.find(path);
  ASSERT_NE(at, std::string::npos) << message;
  // Searching again from at + 1 would find a second mention of the path, which there must not be.
  EXPECT_EQ(message.find(path, at + 1), std::string::npos) << message;
  EXPECT_EQ(message.find(".tmp"), std::string::npos) << message;
}

TEST(RunCommandTest, BadInputGetsAClearMessageAndExitCode2) {
  ScratchFolder folder("run-bad");
  const std::string match = folder.write("match.json", base_match_json(60, 150));
  struct Case {
    std::string args;
    const char* err_fragment;
  };
  // folder.write hands back the path, so the files are written while this list is built. huge.json
  // is valid JSON whose padding alone reaches the limit; the 11 characters around it take it over,
  // so size and not syntax is the reason given. A width of 7.5 is refused for its fraction, where
  // 1100.0 was accepted in the hold test.
  const std::vector<Case> cases = {
      {"run", "missing MATCH.json"},
      {"run " + (folder.path() / "absent.json").string(), "cannot read"},
      {"run " + folder.write("broken.json", "{\"seed\": "), "invalid JSON"},
      {"run " + folder.write("list.json", "[1, 2]"), "expected a JSON object"},
      {"run " + folder.write("unknown.json", R"({"selected_characters": {"1": {"name": "Nobody"},
          "2": {"name": "res://characters/BaseChar"}}, "seed": 1, "stage_width": 1100})"),
       "unknown character"},
      {"run " +
           folder.write("noseed.json", R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
          "2": {"name": "res://characters/BaseChar"}}, "stage_width": 1100})"),
       "seed"},
      {"run " + folder.write("halfwidth.json",
                             R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
          "2": {"name": "res://characters/BaseChar"}}, "seed": 1, "stage_width": 7.5})"),
       "stage_width: expected a whole number, got 7.5"},
      // The game refuses a match file over its limit, so the tool does too, with the same reason.
      {"run " +
           folder.write("huge.json", "{\"pad\": \"" + std::string(sim::MAX_MATCH_FILE_BYTES, ' ') + "\"}"),
       "the file is too large to be a match"},
      // A hostile name is quoted cut short: the bound on the reason's size below is what counts.
      {"run " + folder.write("longname.json", R"({"selected_characters": {"1": {"name": ")" +
                                                  std::string(1000000, 'N') + R"("},
          "2": {"name": "res://characters/BaseChar"}}, "seed": 1, "stage_width": 1100})"),
       "unknown character \"NNNN"},
      {"run " + match + " --actions " + folder.write("noaction.json", R"({"1": [{"data": 3}]})"),
       "missing \"action\""},
      {"run " + match + " --actions " + folder.write("notalist.json", R"({"1": {"action": "Continue"}})"),
       "expected a list"},
      {"run " + match + " --actions " + folder.write("side3.json", R"({"3": []})"), "unknown key"},
      {"run " + match + " --actions", "--actions needs a value"},
      {"run " + match + " --fast", "unknown option"},
  };
  for (const Case& c : cases) {
    const SimRun run = folder.run(c.args);
    EXPECT_EQ(run.code, 2) << c.args.substr(0, 200);
    EXPECT_EQ(run.out, "") << c.args.substr(0, 200);
    EXPECT_NE(run.err.find(c.err_fragment), std::string::npos)
        << c.args.substr(0, 200) << "\nstderr: " << run.err.substr(0, 2000);
    // The million-letter name would go far past this bound if the message quoted it whole.
    EXPECT_LT(run.err.size(), 4096u) << c.args.substr(0, 200);
  }
}

}  // namespace
}  // namespace tools::test
