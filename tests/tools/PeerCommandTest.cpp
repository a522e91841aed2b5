// Two headless peers on loopback: one hosts on a port the system picks, the other joins it. They
// must print the same lines, and each one's saved replay must reproduce the match.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include <signal.h>

#include "sim/replay/ReplayFile.h"
#include "sim/style/StyleFiles.h"
#include "sim/style/StyleTestSupport.h"
#include "tools/PeerTestSupport.h"

namespace tools::test {
namespace {

// Plays matches between two real peer processes on loopback and checks that both print the same
// lines and save replays that end in the same hash. Most tests go through play_online, which hosts
// on port 0 and leaves the word PORT in the guest's arguments for play_peers to replace once the
// host has named its port. The host's arguments carry the match file and the guest's do not, so
// the guest has to receive the match over the connection. The test that kills a peer uses
// PeerProcess instead, because play_peers runs the guest to its end before returning.
PeerMatch play_online(const ScratchFolder& host_folder, const ScratchFolder& guest_folder,
                      const std::string& host_args, const std::string& guest_args) {
  return play_peers(host_folder, guest_folder, "peer --host 0 " + host_args,
                    "peer --join 127.0.0.1:PORT " + guest_args);
}

// Takes the hash from the first line whose "end" is true. Without such a line it returns an empty
// string, so callers assert that the hash is not empty before comparing; otherwise two runs that
// both failed to finish would count as equal.
std::string end_hash(const SimRun& run) {
  for (const engine::Dictionary& line : run.lines())
    if (line.get("end") == engine::Variant(true)) return line.get("hash").as_string();
  return "";
}

// The 200 seeds in shards of 25, so that the test run plays them side by side.
class PeerCommandSeeds : public ::testing::TestWithParam<int> {};

TEST_P(PeerCommandSeeds, TwoPeersPlayTheSameRandomMatchesAndTheirReplaysReproduceThem) {
  // One pair of folders serves the whole shard: match.json is rewritten for each seed and the
  // replay is always named m, so a seed's replay has to be checked before the next seed is played.
  const ScratchFolder host("peer-host"), guest("peer-guest");
  constexpr int SEEDS_PER_SHARD = 25;
  // Shard 0 covers seeds 1 to 25, shard 7 covers 176 to 200.
  const int first = GetParam() * SEEDS_PER_SHARD + 1;
  for (int seed = first; seed < first + SEEDS_PER_SHARD; ++seed) {
    // The distance cycles through 100, 140, 180, 220 and 260; seed 7 gives 100 + 2 * 40 = 180.
    const std::string match = host.write("match.json", base_match_json(120, 100 + seed % 5 * 40, seed));
    const std::string random = "--random " + std::to_string(seed) + " --save-replay m";
    const PeerMatch played = play_online(host, guest, match + " " + random, random);
    ASSERT_EQ(played.host.code, 0) << "seed " << seed << ": " << played.host.err;
    ASSERT_EQ(played.guest.code, 0) << "seed " << seed << ": " << played.guest.err;
    // Compares every printed line, so a difference in the middle of a match fails even if both
    // peers reach the same end.
    ASSERT_EQ(played.host.out, played.guest.out) << "seed " << seed;
    const std::string hash = end_hash(played.host);
    ASSERT_FALSE(hash.empty()) << played.host.out;
    for (const ScratchFolder* side : {&host, &guest}) {
      // Each replay is run in the folder of the peer that saved it, so both files are checked, not
      // one file twice.
      const SimRun replayed = side->run("replay '" + (side->path() / "user/replay/m.replay").string() + "'");
      ASSERT_EQ(end_hash(replayed), hash) << "seed " << seed << ": " << replayed.err;
    }
  }
}
// Range leaves out its upper bound: shards 0 to 7, 8 * 25 = 200 seeds.
INSTANTIATE_TEST_SUITE_P(PeerCommand, PeerCommandSeeds, ::testing::Range(0, 8));

// The tick of the first turn reported twice: the one a resync took back and opened again.
std::int64_t reopened_turn(const SimRun& run) {
  // Walks the turn lines in order and returns the first tick that is already in the set: ticks 10,
  // 20, 30, 20 give 20. With no repeat the result is -1.
  std::set<std::int64_t> seen;
  for (const engine::Dictionary& line : run.lines()) {
    // The end line has a tick as well but opens no turn, so it must not count as a repeat.
    if (line.has("end")) continue;
    const std::int64_t tick = int_of(line, "tick");
    if (!seen.insert(tick).second) return tick;
  }
  return -1;
}

// A resync late in a 12,000-tick match: the asker's record is many times one packet of the direct link.
// Both peers rebuild, play on to the same end, and each one's replay reproduces it. Both asking at the
// same turn (their requests cross) is one resync too.
TEST(PeerCommand, AResyncLateInATwelveThousandTickMatchGoesThroughTheDirectLink) {
  const ScratchFolder host("peer-resync-host"), guest("peer-resync-guest");
  const struct {
    const char* asker;
    int seed;
  } cases[] = {{"guest", 3}, {"host", 4}, {"both", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.asker) + " asks, seed " + std::to_string(c.seed));
    const std::string match = host.write("match.json", base_match_json(12000, 140, c.seed));
    const std::string random = "--random " + std::to_string(c.seed) + " --save-replay m";
    const std::string ask = " --resync-at 11000";
    // Copied into a std::string so that the comparisons below look at the text and not at
    // pointers.
    const std::string asker = c.asker;
    const PeerMatch played =
        play_online(host, guest, match + " " + random + (asker != "guest" ? ask : ""),
                    random + (asker != "host" ? ask : ""));
    ASSERT_EQ(played.host.code, 0) << played.host.err;
    ASSERT_EQ(played.guest.code, 0) << played.guest.err;
    EXPECT_EQ(played.host.out, played.guest.out);
    // The turn taken back may lie somewhat before the tick 11000 at which the resync was asked
    // for, hence the margin of 100. The -1 for no repeated turn fails here too.
    EXPECT_GE(reopened_turn(played.host), 10900) << "no resync took a turn back";
    EXPECT_EQ(played.host.err.find("refused"), std::string::npos) << played.host.err;
    EXPECT_EQ(played.guest.err.find("refused"), std::string::npos) << played.guest.err;
    const std::string hash = end_hash(played.host);
    ASSERT_FALSE(hash.empty()) << played.host.out;
    // A match of 12000 ticks prints its end at tick 12001. Without this check, two peers that
    // stopped early at the same point would pass.
    EXPECT_NE(played.host.out.find("{\"end\":true,\"tick\":12001,"), std::string::npos)
        << "not played to its end";
    for (const ScratchFolder* side : {&host, &guest}) {
      const SimRun replayed = side->run("replay '" + (side->path() / "user/replay/m.replay").string() + "'");
      EXPECT_EQ(end_hash(replayed), hash) << replayed.err;
    }
  }
}

TEST(PeerCommand, ScriptedActionsNameBothSides) {
  const ScratchFolder host("peer-host-script"), guest("peer-guest-script");
  const std::string match = host.write("match.json", base_match_json(60, 150));
  // Holds actions for both sides, and both peers get the same text, so the script fits whichever
  // side a peer is given.
  const std::string actions = R"({"1": [{"action": "Continue"}], "2": [{"action": "Continue"}]})";
  const std::string host_actions = host.write("actions.json", actions);
  const std::string guest_actions = guest.write("actions.json", actions);
  const PeerMatch played =
      play_online(host, guest, match + " --actions " + host_actions, "--actions " + guest_actions);
  ASSERT_EQ(played.host.code, 0) << played.host.err;
  EXPECT_EQ(played.host.out, played.guest.out);
  // The same match played locally prints the same lines.
  EXPECT_EQ(host.run("run " + match + " --actions " + host_actions).out, played.host.out);
}

// A style file of each peer reaches both machines' matches through the pick and the host's match data,
// and each saved replay carries both records unchanged: saved again, they give the same files.
TEST(PeerCommand, EachPeersStyleFileTravelsIntoBothReplaysUnchanged) {
  const ScratchFolder host("peer-style-host"), guest("peer-style-guest");
  // Both records are sanitized before they are saved, so the files and the comparisons below start
  // from the form that sanitize_style returns.
  sim::StyleRecord red = *sim::sanitize_style(sim::test::full_style("Red Fox"));
  sim::StyleRecord blue = *sim::sanitize_style(sim::test::full_style("Blue Jay"));
  blue.hitspark = "elec";
  const engine::Expected<std::filesystem::path> red_file = sim::save_style(red, host.path());
  const engine::Expected<std::filesystem::path> blue_file = sim::save_style(blue, guest.path());
  ASSERT_TRUE(red_file && blue_file);
  const std::string match = host.write("match.json", base_match_json(120, 140, 7));
  const std::string common = " --random 7 --save-replay m --style ";
  const PeerMatch played = play_online(host, guest, match + common + "'" + red_file->string() + "'",
                                       common + "'" + blue_file->string() + "'");
  ASSERT_EQ(played.host.code, 0) << played.host.err;
  ASSERT_EQ(played.guest.code, 0) << played.guest.err;
  EXPECT_EQ(played.host.out, played.guest.out);
  EXPECT_EQ(played.host.err.find("refused"), std::string::npos) << played.host.err;

  for (const ScratchFolder* side : {&host, &guest}) {
    const sim::ReplayReadResult replay = sim::read_replay_file(side->path() / "user/replay/m.replay");
    ASSERT_TRUE(replay) << replay.error();
    const engine::Dictionary styles = replay->match_data.get("selected_styles").as_dictionary();
    // The sides are the session's to give: the host's style is on whichever side the host got.
    const bool host_first = styles.get(1).as_dictionary().get("style_name") == engine::Variant("Red Fox");
    // If the host got side 1, red is expected under 1 and blue under 2; otherwise the two are
    // exchanged.
    EXPECT_EQ(styles.get(host_first ? 1 : 2), engine::Variant(sim::style_to_variant(red)));
    EXPECT_EQ(styles.get(host_first ? 2 : 1), engine::Variant(sim::style_to_variant(blue)));
    // Takes each side's record out of the replay, saves it as a new file and compares that file
    // with the one the peer started from, byte for byte.
    for (std::int64_t s : {1, 2}) {
      const sim::StyleResult travelled = sim::sanitize_style(styles.get(s));
      ASSERT_TRUE(travelled) << travelled.error();
      // A separate folder, so that saving again does not write over the original it is compared
      // with.
      const std::filesystem::path again = side->path() / "again";
      const engine::Expected<std::filesystem::path> saved = sim::save_style(*travelled, again);
      ASSERT_TRUE(saved) << saved.error();
      const std::filesystem::path& original = travelled->style_name == "Red Fox" ? *red_file : *blue_file;
      EXPECT_EQ(engine::read_file(*saved), engine::read_file(original)) << travelled->style_name;
    }
  }
}

TEST(PeerCommand, AStyleFileThatDoesNotLoadIsABadInput) {
  const ScratchFolder folder("peer-style-usage");
  const std::string match = folder.write("match.json", base_match_json(60, 150));
  const std::string damaged = folder.write("damaged.style", "\xc1 no style");
  const SimRun run = folder.run("peer --host 0 " + match + " --style '" + damaged + "'");
  EXPECT_EQ(run.code, 2);
  // The message has to name the file, so that the user can tell which input was bad.
  EXPECT_NE(run.err.find("damaged.style"), std::string::npos) << run.err;
  // The option with its value left off gives the same exit code.
  EXPECT_EQ(folder.run("peer --host 0 " + match + " --style").code, 2);
}

TEST(PeerCommand, BadUsageAndAnAbsentHost) {
  const ScratchFolder folder("peer-usage");
  const std::string match = folder.write("match.json", base_match_json(60, 150));
  // Among these, 70000 lies above the largest port number, 65535, "nowhere" carries no port, and x
  // is not a number.
  const std::vector<std::string> cases = {
      "peer",          "peer --host 70000 " + match,       "peer --join nowhere",
      "peer --host 0", "peer --join 127.0.0.1:9 " + match, "peer --host 0 " + match + " --random x"};
  for (const std::string& args : cases) {
    EXPECT_EQ(folder.run(args).code, 2) << args;
  }
}

}  // namespace
}  // namespace tools::test

namespace tools::test {
namespace {

// A peer in the background, its output in files, that the test can kill.
class PeerProcess {
 public:
  PeerProcess(const ScratchFolder& folder, const std::string& args)
      : out_((folder.path() / "peer.out").string()), err_((folder.path() / "peer.err").string()) {
    // With exec the shell replaces itself by the binary, so pid_ is the peer itself. Otherwise the
    // signal could end the shell and leave the peer running.
    const std::string command = "exec " + std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                                (folder.path() / "user").string() + "' peer " + args + " >'" + out_ +
                                "' 2>'" + err_ + "'";
    pid_ = ::fork();
    // In the child, execl returns only if it failed. _exit then ends the child at once, without
    // running the test program's exit handlers or flushing its copied buffers.
    if (pid_ == 0) {
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // Ends and reaps a peer that the test did not wait for, for instance after a failed assertion.
  // The check on pid_ matters because a failed fork leaves -1, and kill with -1 signals every
  // process the user may signal.
  ~PeerProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  std::string err() const { return engine::read_file(err_).value_or(""); }
  // Waits until stderr matches, up to ten seconds.
  std::string wait_for_err(const std::regex& pattern) const {
    for (int i = 0; i < 1000; ++i) {
      std::smatch found;
      // Kept in a named string because the match results point into it.
      const std::string text = err();
      // Returns the first group if the pattern has one, otherwise the whole match: "hosting on
      // port ([0-9]+)" yields just the digits. An empty result means the time ran out.
      if (std::regex_search(text, found, pattern)) return found.size() > 1 ? found[1].str() : found[0].str();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  // Only sends the signal; wait still has to be called to collect the process.
  void kill() { ::kill(pid_, SIGKILL); }
  // Blocks until the peer ends. The result is its exit code, or -1 if a signal ended it. Setting
  // reaped_ keeps the destructor from signalling a process id that the system may have given to
  // another process since.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string out_, err_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

TEST(PeerCommand, KillingOnePeerMidMatchIsReportedByTheOther) {
  struct Case {
    const char* what;
    bool kill_host;
    std::string message;
  };
  const Case cases[] = {
      {"the guest dies", false, "peer: Player Guest disconnected"},
      {"the host dies", true, "peer: Server disconnected"},
  };
  for (const Case& c : cases) {
    // Declared before the peers, so that on leaving the scope the processes are ended first and
    // their folders removed afterwards.
    const ScratchFolder host_folder("peer-kill-host"), guest_folder("peer-kill-guest");
    // 3000 ticks are meant to leave the match still running when the kill comes, a few turns in.
    const std::string match = host_folder.write("match.json", base_match_json(3000, 150));
    PeerProcess host(host_folder, "--host 0 " + match + " --random 3");
    const std::string port = host.wait_for_err(std::regex("hosting on port ([0-9]+)"));
    ASSERT_FALSE(port.empty()) << host.err();
    PeerProcess guest(guest_folder, "--join 127.0.0.1:" + port + " --random 3");
    // A few turns in.
    ASSERT_FALSE(guest.wait_for_err(std::regex("(sending action[^]*){3}")).empty()) << guest.err();
    PeerProcess& dying = c.kill_host ? host : guest;
    PeerProcess& left = c.kill_host ? guest : host;
    dying.kill();
    // Collects the killed peer; its result is -1 for the signal and is not checked.
    dying.wait();
    // The surviving peer gets no signal: it has to notice the loss and exit by itself with code 1.
    EXPECT_EQ(left.wait(), 1) << c.what;
    EXPECT_NE(left.err().find(c.message), std::string::npos) << c.what << ": " << left.err();
  }
}

}  // namespace
}  // namespace tools::test
