// A replay challenge between two headless peers in a stand-in store lobby: the creator challenges the
// first member to come with a saved replay, both resume it from its last turn and print the same lines
// from there on.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <thread>

#include "store/StoreService.h"
#include "tools/MatchCommandTestSupport.h"

namespace store {
namespace {

using tools::test::ScratchFolder;
using tools::test::SimRun;

class StoreReplayChallenge : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Expected<int> bound = service_.listen(0);
    ASSERT_TRUE(bound) << bound.error();
    port_ = bound.value();
    thread_ = std::thread([this] { service_.run(); });
  }
  void TearDown() override {
    service_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string store_args(const std::string& user) const {
    return "--store 127.0.0.1:" + std::to_string(port_) + " --store-user " + user + " ";
  }
  // The creator runs in the background and prints the lobby's code first; the joiner starts on it.
  void play(const ScratchFolder& a, const ScratchFolder& b, const std::string& creator_args,
            const std::string& joiner_args, SimRun& creator, SimRun& joiner) {
    const std::string err_file = (a.path() / "stderr.txt").string();
    const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                                (a.path() / "user").string() + "' " + creator_args + " 2>'" + err_file + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    char line[256] = {};
    std::string code;
    if (std::fgets(line, sizeof line, pipe)) {
      const engine::JsonResult first = engine::parse_json(std::string(line));
      if (first && first->is_dictionary() && first->as_dictionary().get("lobby").is_string())
        code = first->as_dictionary().get("lobby").as_string();
    }
    std::thread joining;
    if (!code.empty())
      joining =
          std::thread([&] { joiner = b.run(store_args("ben") + "peer --join-lobby " + code + joiner_args); });
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) creator.out.append(buf, n);
    const int status = ::pclose(pipe);
    if (joining.joinable()) joining.join();
    creator.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    creator.err = engine::read_file(err_file).value_or("");
    EXPECT_EQ(code.size(), 6u) << line << creator.err;
  }

  void resume_from_last_turn(int side);

  StoreService service_;
  int port_ = 0;
  std::thread thread_;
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
  SimRun creator, joiner;
  play(a, b,
       store_args("ann") + "peer --create-lobby '" + replay + "' --replay-challenge " + std::to_string(side) +
           " --random 5",
       " --random 6", creator, joiner);
  ASSERT_EQ(creator.code, 0) << creator.err << "--- joiner:\n" << joiner.err;
  ASSERT_EQ(joiner.code, 0) << joiner.err << "--- creator:\n" << creator.err;
  EXPECT_EQ(creator.out, joiner.out);
  const std::vector<engine::Dictionary> lines = joiner.lines();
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
