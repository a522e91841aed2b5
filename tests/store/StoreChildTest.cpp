#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "store/StandInBackend.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"

namespace store {
namespace {

// `stillframe-sim store --port 0` as a child; reads the port from its first line.
class StoreChild {
 public:
  StoreChild() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(STILLFRAME_SIM_BINARY, STILLFRAME_SIM_BINARY, "store", "--port", "0",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* in = ::fdopen(out[0], "r");
    char line[128] = {};
    if (in && std::fgets(line, sizeof line, in)) std::sscanf(line, "{\"port\": %d}", &port_);
    if (in) std::fclose(in);
  }
  ~StoreChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, &status_, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int status_ = 0;
};

TEST(StoreChild, TwoProcessesMeetTheServiceAsThemselves) {
  StoreChild service;
  ASSERT_GT(service.port(), 0);
  auto a = StandInBackend::connect(service.port(), "ann");
  auto b = StandInBackend::connect(service.port(), "ben");
  ASSERT_TRUE(a && b);
  Steam ann(std::move(a).value());
  Steam ben(std::move(b).value());
  SteamKestro kestro(ann);
  kestro.start();
  EXPECT_EQ(kestro.LAST_INIT_STATUS, 1);
  EXPECT_EQ(kestro.STEAM_NAME, "ann");
  EXPECT_EQ(ann.getFriendPersonaName(ben.getSteamID()), "ben");
  kestro.process_frame();
  EXPECT_TRUE(kestro.stats_loaded());
}

TEST(StoreChild, BadUsageIsRefused) {
  for (const char* args :
       {"store", "store --port", "store --port -1", "store --port 70000", "store --port x"}) {
    const std::string command = std::string(STILLFRAME_SIM_BINARY) + " " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << args;
  }
  for (const char* args : {"--store 10.1.1.1:5 store --port 0", "--store-user x store --port 0",
                           "--store 127.0.0.1:abc store --port 0"}) {
    const std::string command = std::string(STILLFRAME_SIM_BINARY) + " " + args + " 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2) << args;
  }
}

}  // namespace
}  // namespace store
