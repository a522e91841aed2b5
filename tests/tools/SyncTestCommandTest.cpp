// `sync-test`: clones and ghost previews agree with the live match over random action scripts.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tools/MatchCommandTestSupport.h"

namespace tools::test {
namespace {

// Moves of the base fighter that a turn from standing offers, and Continue.
const std::vector<std::string> MOVES = {"Continue", "DashForward", "DashBackward", "Jump", "SuperJump",
                                        "Roll",     "ParryHigh",   "BlockHigh",    "Grab", "Taunt"};

// The draws come in a fixed order: move, DI chance, then x and y if chosen. An extra draw anywhere
// shifts every later record and script.
std::string random_record(std::mt19937& rng) {
  std::string record = "{\"action\": \"" + MOVES[rng() % MOVES.size()] + "\"";
  if (rng() % 3 == 0) {
    // The cast comes before the subtraction because rng() is unsigned and would wrap below zero. A
    // remainder of 0 gives -100, and 200 gives 100.
    const int x = static_cast<int>(rng() % 201) - 100;
    const int y = static_cast<int>(rng() % 201) - 100;
    record += ", \"extra\": {\"DI\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}}";
  }
  return record + "}";
}

std::string random_script(std::mt19937& rng) {
  std::string script = "{";
  for (int side = 1; side <= 2; ++side) {
    // The std::string wrapper is needed since two character pointers cannot be added with +.
    script += std::string(side == 2 ? ", " : "") + "\"" + std::to_string(side) + "\": [";
    // Each side draws its own length, 4 to 11 turns, so one list can run out before the other.
    const int turns = 4 + static_cast<int>(rng() % 8);
    for (int turn = 0; turn < turns; ++turn) script += (turn ? ", " : "") + random_record(rng);
    script += "]";
  }
  return script + "}";
}

TEST(SyncTestCommandTest, ClonesAndGhostsAgreeWithTheMatchOverRandomScripts) {
  ScratchFolder folder("sync-random");
  // The fixed seed makes failures repeatable. The generator lives outside the loop, so each round
  // gets a new script that depends on the draws of the rounds before it.
  std::mt19937 rng(20261231);
  for (int round = 0; round < 6; ++round) {
    const std::string match =
        folder.write("match.json", base_match_json(180, 100 + 30 * round, 1000 + round));
    const std::string actions = folder.write("actions.json", random_script(rng));
    const SimRun run = folder.run("sync-test " + match + " --actions " + actions);
    ASSERT_EQ(run.code, 0) << "round " << round << "\n" << run.out << run.err;
    const std::vector<engine::Dictionary> lines = run.lines();
    // Must be an ASSERT, because the checks below index lines[0].
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(int_of(lines[0], "mismatches"), 0) << run.out;
    // The expected count is the same in all rounds, however long the random scripts are.
    EXPECT_EQ(int_of(lines[0], "ticks"), 182) << run.out;  // ticks 0 to 181
  }
}

TEST(SyncTestCommandTest, BadInputGetsExitCode2) {
  ScratchFolder folder("sync-bad");
  // The explicit std::string on the bare literals lets the braced list deduce a single element
  // type.
  for (const std::string& args : {std::string("sync-test"), "sync-test " + folder.write("broken.json", "{"),
                                  std::string("sync-test x.json --bogus")}) {
    const SimRun run = folder.run(args);
    EXPECT_EQ(run.code, 2) << args;
    // Errors must go to stderr alone, leaving stdout empty for readers of result lines.
    EXPECT_EQ(run.out, "") << args;
    EXPECT_FALSE(run.err.empty()) << args;
  }
}

}  // namespace
}  // namespace tools::test
