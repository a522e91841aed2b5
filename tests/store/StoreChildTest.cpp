#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "store/StandInBackend.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"

namespace store {
namespace {

// `stillframe-sim store --port 0` as a child; reads the port from its first line.
class StoreChild {
 public:
  // `max_files`: the child's descriptor limit, when not 0.
  explicit StoreChild(rlim_t max_files = 0) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (max_files != 0) {
        const rlimit limit{max_files, max_files};
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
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
  // The processor time the child has used, in clock ticks.
  long cpu_ticks() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
  }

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

// At its descriptor limit the service leaves the waiting connections waiting instead of retrying the
// accept at once: it does not spin, and serves its clients on.
TEST(StoreChild, AtItsDescriptorLimitTheServiceDoesNotSpin) {
  StoreChild service(32);
  ASSERT_GT(service.port(), 0);
  auto a = StandInBackend::connect(service.port(), "ann");
  ASSERT_TRUE(a) << a.error();
  Steam ann(std::move(a).value());
  // More than the limit leaves room for, fewer than would fill the listening queue too.
  std::vector<int> extra;
  for (int i = 0; i < 36; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(service.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) extra.push_back(fd);
    else ::close(fd);
  }
  ASSERT_EQ(ann.getPersonaName(), "ann");  // past the limit now, and still answering
  const long before = service.cpu_ticks();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long used = service.cpu_ticks() - before;
  // A spinning loop takes the whole second (about 100 ticks); resting, next to none.
  EXPECT_LT(used, 30) << used << " ticks in one second";
  EXPECT_EQ(ann.getPersonaName(), "ann");
  for (int fd : extra) ::close(fd);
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
