// The stillframe-relay binary itself: it serves on the port it is given, logs to stdout without chat
// content, and a SIGTERM ends it cleanly, with a goodbye to its clients.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "relay/RelayTestSupport.h"

extern char** environ;

namespace relay_test {
namespace {

// Gives an empty text when the file cannot be opened, so it can be polled before the log exists.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RelayBinaryTest, ServesLogsToStdoutWithoutChatAndStopsCleanlyOnSigterm) {
  // The process id keeps test runs at the same time from sharing a log.
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("relay-" + std::to_string(getpid()) + ".log");
  const unsigned short port = free_port();
  // Kept in a named string because argv holds only a pointer into it.
  const std::string port_text = std::to_string(port);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char* argv[] = {
      STILLFRAME_RELAY_BINARY, "--port", port_text.c_str(), "--address", "127.0.0.1", nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Waits at most about four seconds (200 times 20 ms). Running out is not reported here; the
  // connection check below fails instead.
  for (int i = 0; i < 200 && read_file(log).find("listening") == std::string::npos; ++i) usleep(20000);
  {
    TestClient host(port);
    ASSERT_TRUE(host.connected());
    host.call("create_match", {"Ann", true, "", "", true});
    host.expect("your_relay_id");
    host.expect("receive_match_id");
    host.call("relay_room_chat", {"the secret plan"});
    host.sync();

    // Sent while the client is still connected, so that the server's close can be seen from its
    // side.
    kill(pid, SIGTERM);
    EXPECT_TRUE(host.closed_by_server());
  }
  int status = 0;
  // Reaps the child and also makes sure that it has finished writing before the log is read.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string printed = read_file(log);
  EXPECT_NE(printed.find("listening on port " + port_text), std::string::npos) << printed;
  // How many threads serve is said at start (one a core the process may use, by default).
  EXPECT_NE(printed.find("listening on port " + port_text + " with "), std::string::npos) << printed;
  EXPECT_NE(printed.find("stopped"), std::string::npos) << printed;
  // Looks for a word of the chat line sent above, which appears in no other call.
  EXPECT_EQ(printed.find("secret"), std::string::npos) << printed;
  std::filesystem::remove(log);
}

TEST(RelayBinaryTest, BadArgumentsAreRefused) {
  for (const char* bad : {"--port 0", "--port 70000", "--port x", "--frobnicate", "--threads 0",
                          "--threads 1000", "--threads x", "--threads -1"}) {
    // The shell splits option and value and discards the output. Exit status 2 is required, so a
    // crash or a binary that cannot be started does not count as a refusal.
    const std::string command = std::string(STILLFRAME_RELAY_BINARY) + " " + bad + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad;
  }
}

}  // namespace
}  // namespace relay_test
