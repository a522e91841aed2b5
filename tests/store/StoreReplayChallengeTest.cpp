// A replay challenge between two headless peers in a stand-in store lobby: the creator challenges the
// first member to come with a saved replay, both resume it from its last turn and print the same lines
// from there on.

#include <gtest/gtest.h>

#include <string>

#include "store/StorePeerFixture.h"
#include "tools/MatchCommandTestSupport.h"

namespace store {
namespace {

using tools::test::ScratchFolder;
using tools::test::SimRun;

class StoreReplayChallenge : public testing::StorePeerTest {
 protected:
  void resume_from_last_turn(int side);
};

// A saved match, then a challenge to resume it with the challenger on `side`: both print the same
// lines, from after the replay's last turn to the end.
void StoreReplayChallenge::resume_from_last_turn(int side) {
  const ScratchFolder a("store-replay-a"), b("store-replay-b");
  const std::string match = a.write("match.json", tools::test::base_match_json(120, 140, 7));
  const SimRun saved = a.run("run " + match + " --random 3 --save-replay resumed");
  ASSERT_EQ(saved.code, 0) << saved.err;
  const std::vector<engine::Dictionary> recorded = saved.lines();
  ASSERT_GE(recorded.size(), 3u);
  // The last turn of the saved match: the line before its end.
  const std::int64_t last_turn = tools::test::int_of(recorded[recorded.size() - 3], "tick");
  const std::string replay = (a.path() / "user" / "replay" / "resumed.replay").string();
  const Played played = play(a, b,
                             store_args("ann") + "peer --create-lobby '" + replay + "' --replay-challenge " +
                                 std::to_string(side) + " --random 5",
                             "ben", "--random 6");
  ASSERT_EQ(played.code.size(), 6u) << played.creator.out << played.creator.err;
  ASSERT_EQ(played.creator.code, 0) << both_err(played);
  ASSERT_EQ(played.joiner.code, 0) << both_err(played);
  EXPECT_EQ(lines_after_code(played), played.joiner.out);
  const std::vector<engine::Dictionary> lines = played.joiner.lines();
  ASSERT_GE(lines.size(), 2u);
  // Not a new match: the first line comes after the replay's last turn.
  EXPECT_GT(tools::test::int_of(lines.front(), "tick"), last_turn);
  EXPECT_EQ(lines.back().get("end"), engine::Variant(true));
}

TEST_F(StoreReplayChallenge, TheChallengerOnSide1AndTheAccepterResumeTheSavedReplayWithTheSameLines) {
  resume_from_last_turn(1);
}

// The challenger on side 2 is the first to see both players registered: its first turn can reach the
// accepter with its registration, before the accepter resumes.
TEST_F(StoreReplayChallenge, TheChallengerOnSide2AndTheAccepterResumeTheSavedReplayWithTheSameLines) {
  resume_from_last_turn(2);
}

TEST_F(StoreReplayChallenge, TheChallengeNeedsAReplayAndALobbyOfItsOwn) {
  const ScratchFolder a("store-replay-bad");
  const std::string match = a.write("match.json", tools::test::base_match_json(60, 140));
  EXPECT_EQ(a.run(store_args("cat") + "peer --create-lobby " + match + " --replay-challenge 3").code, 2);
  EXPECT_EQ(a.run(store_args("cat") + "peer --join-lobby ABC123 --replay-challenge 1").code, 2);
  EXPECT_EQ(a.run("peer --host 0 " + match + " --replay-challenge 1").code, 2);
  // A file that is no replay is refused before any lobby is opened.
  const SimRun refused = a.run(store_args("cat") + "peer --create-lobby " + match + " --replay-challenge 1");
  EXPECT_EQ(refused.code, 2) << refused.err;
  EXPECT_NE(refused.err.find(match), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
}

}  // namespace
}  // namespace store
