// Two headless peers of stillframe-sim meet in a room of a real relay server and play whole random
// matches through it: both must print the same lines, also against the stillframe-relay binary with
// its default limits, which the peers' calls must stay inside. A code that names no room fails the
// joiner; bad relay options are refused.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "relay/RelayTestSupport.h"
#include "tools/MatchCommandTestSupport.h"

extern char** environ;

namespace relay_test {
namespace {

using tools::test::ScratchFolder;
using tools::test::SimRun;

struct RelayMatch {
  std::string room;
  SimRun host, guest;
};

// The creator runs in the background; the room's code is its first stdout line.
RelayMatch play_through_relay(const ScratchFolder& host_folder, const ScratchFolder& guest_folder,
                              const std::string& url, const std::string& host_args,
                              const std::string& guest_args) {
  RelayMatch match;
  const std::string err_file = (host_folder.path() / "stderr.txt").string();
  const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                              (host_folder.path() / "user").string() + "' peer --relay " + url +
                              " --create " + host_args + " 2>'" + err_file + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return match;
  char line[256] = {};
  if (std::fgets(line, sizeof line, pipe)) {
    std::smatch found;
    const std::string first = line;
    if (std::regex_search(first, found, std::regex("^\\{\"room\":\"([A-Z]+)\"\\}\n$"))) match.room = found[1];
  }
  std::thread reader([&] {
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) match.host.out.append(buf, n);
  });
  if (!match.room.empty())
    match.guest = guest_folder.run("peer --relay " + url + " --room " + match.room + " " + guest_args);
  reader.join();
  const int status = ::pclose(pipe);
  match.host.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  match.host.err = engine::read_file(err_file).value_or("");
  return match;
}

// A peer started in the background; finish() waits for it.
struct BackgroundRun {
  BackgroundRun(const ScratchFolder& folder, const std::string& args)
      : err_file((folder.path() / "stderr.txt").string()) {
    const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                                (folder.path() / "user").string() + "' " + args + " 2>'" + err_file + "'";
    pipe = ::popen(command.c_str(), "r");
    if (pipe)
      reader = std::thread([this] {
        char buf[4096];
        while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.out.append(buf, n);
      });
  }
  SimRun finish() {
    if (!pipe) return run;
    reader.join();
    const int status = ::pclose(pipe);
    pipe = nullptr;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = engine::read_file(err_file).value_or("");
    return run;
  }
  ~BackgroundRun() { finish(); }

  std::string err_file;
  FILE* pipe = nullptr;
  std::thread reader;
  SimRun run;
};

using RelayPeersTest = RelayTest;

// The stillframe-relay binary on a free loopback port, as it runs by default otherwise; its log is
// kept to show why a peer was dropped.
struct RelayProcess {
  explicit RelayProcess(const ScratchFolder& folder) : port(free_port()), log(folder.path() / "relay.log") {
    const std::string port_text = std::to_string(port);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const char* argv[] = {
        STILLFRAME_RELAY_BINARY, "--port", port_text.c_str(), "--address", "127.0.0.1", nullptr};
    if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; pid && i < 250 && printed().find("listening") == std::string::npos; ++i)
      std::this_thread::sleep_for(20ms);
  }
  ~RelayProcess() {
    if (!pid) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  std::string printed() const { return engine::read_file(log).value_or(""); }

  unsigned short port;
  std::filesystem::path log;
  pid_t pid = 0;
};

TEST(RelayBinaryPeersTest, TwoPeersPlayAWholeRandomMatchInsideTheServersDefaultRate) {
  const ScratchFolder host("relay-binary-host"), guest("relay-binary-guest");
  const RelayProcess relay(host);
  ASSERT_NE(relay.printed().find("listening"), std::string::npos) << relay.printed();
  // Long enough that peers playing at the machine's speed send several buckets' worth of calls.
  const std::string match = host.write("match.json", tools::test::base_match_json(2000, 140, 1));
  const RelayMatch played = play_through_relay(host, guest, "ws://127.0.0.1:" + std::to_string(relay.port),
                                               match + " --random 1", "--random 1");
  ASSERT_FALSE(played.room.empty()) << played.host.err;
  EXPECT_EQ(played.host.code, 0) << played.host.err << relay.printed();
  EXPECT_EQ(played.guest.code, 0) << played.guest.err << relay.printed();
  EXPECT_EQ(played.host.out, played.guest.out);
  EXPECT_NE(played.guest.out.find("\"end\":true"), std::string::npos) << played.guest.out;
  EXPECT_EQ(relay.printed().find("too many calls"), std::string::npos) << relay.printed();
}

TEST_F(RelayPeersTest, ASpectatorThroughTheRelayPrintsThePlayersLines) {
  config.rate_per_second = 1e6;
  config.rate_burst = 1e6;
  start();
  const std::string url = "ws://127.0.0.1:" + std::to_string(port);
  const ScratchFolder host("relay-watch-host"), guest("relay-watch-guest"), watcher("relay-watch-spectator");
  for (int seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Long enough that the spectator's next ask comes well before the end, even on a loaded machine:
    // a room whose match has ended is gone.
    const std::string match = host.write("match.json", tools::test::base_match_json(3000, 140, seed));
    const std::string random = "--random " + std::to_string(seed);
    // The spectator asks before the guest is in: the room answers "not_in_game" until it is.
    std::unique_ptr<BackgroundRun> spectator;
    SimRun guest_run;
    RelayMatch played;
    {
      const std::string err_file = (host.path() / "stderr.txt").string();
      const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                                  (host.path() / "user").string() + "' peer --relay " + url + " --create " +
                                  match + " " + random + " 2>'" + err_file + "'";
      FILE* pipe = ::popen(command.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      char line[256] = {};
      if (std::fgets(line, sizeof line, pipe)) {
        std::smatch found;
        const std::string first = line;
        if (std::regex_search(first, found, std::regex("^\\{\"room\":\"([A-Z]+)\"\\}\n$")))
          played.room = found[1];
      }
      std::thread reader([&] {
        char buf[4096];
        while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) played.host.out.append(buf, n);
      });
      if (!played.room.empty()) {
        spectator =
            std::make_unique<BackgroundRun>(watcher, "peer --relay " + url + " --spectate " + played.room);
        std::this_thread::sleep_for(100ms);
        played.guest = guest.run("peer --relay " + url + " --room " + played.room + " " + random);
      }
      reader.join();
      const int status = ::pclose(pipe);
      played.host.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      played.host.err = engine::read_file(err_file).value_or("");
    }
    ASSERT_FALSE(played.room.empty()) << played.host.err;
    ASSERT_EQ(played.host.code, 0) << played.host.err;
    ASSERT_EQ(played.guest.code, 0) << played.guest.err;
    const SimRun watched = spectator->finish();
    ASSERT_EQ(watched.code, 0) << watched.err;
    ASSERT_NE(played.host.out.find("\"end\":true"), std::string::npos) << played.host.out;
    EXPECT_EQ(watched.out, played.host.out);
  }
}

TEST_F(RelayPeersTest, TwoPeersPlayTheSameRandomMatchesThroughTheRelay) {
  // Headless peers play at the machine's speed, far above any player's rate.
  config.rate_per_second = 1e6;
  config.rate_burst = 1e6;
  start();
  const std::string url = "ws://127.0.0.1:" + std::to_string(port);
  const ScratchFolder host("relay-peer-host"), guest("relay-peer-guest");
  constexpr int MATCHES = 100;
  for (int seed = 1; seed <= MATCHES; ++seed) {
    const std::string match =
        host.write("match.json", tools::test::base_match_json(120, 100 + seed % 5 * 40, seed));
    const std::string random = "--random " + std::to_string(seed);
    const RelayMatch played = play_through_relay(host, guest, url, match + " " + random, random);
    ASSERT_FALSE(played.room.empty()) << "seed " << seed << ": " << played.host.err;
    ASSERT_EQ(played.host.code, 0) << "seed " << seed << ": " << played.host.err;
    ASSERT_EQ(played.guest.code, 0) << "seed " << seed << ": " << played.guest.err;
    ASSERT_EQ(played.host.out, played.guest.out) << "seed " << seed;
    ASSERT_NE(played.host.out.find("\"end\":true"), std::string::npos) << played.host.out;
  }
}

// Lines that repeat the one before: the turn a resync took back and both reported again.
std::size_t repeated_lines(const std::string& out) {
  std::istringstream lines(out);
  std::size_t repeated = 0;
  std::string previous;
  for (std::string text; std::getline(lines, text); previous = text) repeated += text == previous ? 1 : 0;
  return repeated;
}

// Both peers ask for a resync at the same turn: their requests cross in the relay, and one resync runs.
TEST_F(RelayPeersTest, ResyncRequestsFromBothPeersAtOnceResolveToOne) {
  config.rate_per_second = 1e6;
  config.rate_burst = 1e6;
  start();
  const ScratchFolder host("relay-cross-host"), guest("relay-cross-guest");
  const std::string match = host.write("match.json", tools::test::base_match_json(3000, 140, 9));
  const std::string args = " --random 9 --resync-at 2500";
  const RelayMatch played =
      play_through_relay(host, guest, "ws://127.0.0.1:" + std::to_string(port), match + args, args);
  ASSERT_FALSE(played.room.empty()) << played.host.err;
  ASSERT_EQ(played.host.code, 0) << played.host.err;
  ASSERT_EQ(played.guest.code, 0) << played.guest.err;
  EXPECT_TRUE(played.host.out == played.guest.out) << "the peers' lines differ";
  EXPECT_NE(played.host.out.find("{\"end\":true,\"tick\":3001,"), std::string::npos) << "not played to its end";
  EXPECT_EQ(repeated_lines(played.host.out), 1u) << "not one resync";
  for (const SimRun* run : {&played.host, &played.guest})
    EXPECT_EQ(run->err.find("refused"), std::string::npos) << run->err;
}

TEST_F(RelayPeersTest, ACodeThatNamesNoRoomFailsTheJoiner) {
  start();
  const ScratchFolder guest("relay-peer-lost");
  const SimRun lost = guest.run("peer --relay ws://127.0.0.1:" + std::to_string(port) + " --room NOSUCH");
  EXPECT_EQ(lost.code, 1) << lost.err;
  EXPECT_NE(lost.err.find("Room not found."), std::string::npos) << lost.err;
  for (const char* bad : {"peer --relay http://nowhere --room NOSUCH", "peer --room NOSUCH",
                          "peer --relay ws://127.0.0.1:1 --join 127.0.0.1:1", "peer --relay ws://127.0.0.1:1",
                          "peer --relay ws://127.0.0.1:1 --room A --create m.json"}) {
    const SimRun refused = guest.run(bad);
    EXPECT_EQ(refused.code, 2) << bad << ": " << refused.err;
  }
}

// A 12,000-tick match: a resync near its end goes through the relay, and a spectator who comes in
// once most of it has been played is accepted with the whole match so far and prints the same lines.
TEST_F(RelayPeersTest, AResyncAndALateSpectatorOfATwelveThousandTickMatch) {
  config.rate_per_second = 1e6;
  config.rate_burst = 1e6;
  start();
  const std::string url = "ws://127.0.0.1:" + std::to_string(port);
  const ScratchFolder host("relay-long-host"), guest("relay-long-guest"), watcher("relay-long-spectator");
  const std::string match = host.write("match.json", tools::test::base_match_json(12000, 140, 5));
  const std::string err_file = (host.path() / "stderr.txt").string();
  const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                              (host.path() / "user").string() + "' peer --relay " + url + " --create " +
                              match + " --random 5 2>'" + err_file + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string room, host_out;
  std::unique_ptr<BackgroundRun> guest_run, spectator;
  char line[8192];
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string text = line;
    if (room.empty()) {
      std::smatch found;
      if (std::regex_search(text, found, std::regex("^\\{\"room\":\"([A-Z]+)\"\\}\n$"))) room = found[1];
      if (room.empty()) break;
      guest_run = std::make_unique<BackgroundRun>(
          guest, "peer --relay " + url + " --room " + room + " --random 6 --resync-at 11000");
      continue;
    }
    host_out += text;
    std::smatch tick;
    if (!spectator && std::regex_search(text, tick, std::regex("^\\{\"tick\":([0-9]+),")) &&
        std::stoll(tick[1]) >= 7000)
      spectator = std::make_unique<BackgroundRun>(watcher, "peer --relay " + url + " --spectate " + room);
  }
  const int status = ::pclose(pipe);
  ASSERT_FALSE(room.empty()) << engine::read_file(err_file).value_or("");
  ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << engine::read_file(err_file).value_or("");
  ASSERT_TRUE(guest_run && spectator) << host_out.substr(0, 400);
  const SimRun played = guest_run->finish();
  ASSERT_EQ(played.code, 0) << played.err;
  EXPECT_TRUE(played.out == host_out) << "the peers' lines differ";
  ASSERT_NE(host_out.find("{\"end\":true,\"tick\":12001,"), std::string::npos) << "not played to its end";
  // The resync took a turn back, and both reported it again: the one line that comes twice in a row.
  std::string once;
  std::size_t repeated = 0;
  {
    std::istringstream lines(host_out);
    std::string previous;
    for (std::string text; std::getline(lines, text);) {
      if (text == previous) {
        ++repeated;
        continue;
      }
      once += text + "\n";
      previous = text;
    }
  }
  EXPECT_EQ(repeated, 1u) << "no resync took a turn back";
  // The spectator plays the record as it stands after the resync: each turn once.
  const SimRun watched = spectator->finish();
  ASSERT_EQ(watched.code, 0) << watched.err;
  EXPECT_TRUE(watched.out == once) << "the spectator's lines differ; it printed "
                                   << watched.out.substr(0, 400) << "...";
}

}  // namespace
}  // namespace relay_test
