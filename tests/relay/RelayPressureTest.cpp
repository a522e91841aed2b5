// The relay under pressure: running out of descriptors, a send budget spent by slow readers, and the
// memory a wave of them leaves behind.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Log.h"
#include "relay/RelayTestSupport.h"
#include "relay/SendBudget.h"

namespace relay_test {
namespace {

namespace asio = boost::asio;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(20000);
  }
  return true;
}

// A relay in a child process of its own (its own descriptor table and memory), logging to a file.
class ChildRelay {
 public:
  // Runs the real binary with `descriptors` as its descriptor limit (none: the inherited one).
  explicit ChildRelay(rlim_t descriptors = 0) {
    start([&] {
      const std::string port_text = std::to_string(port_);
      execl(STILLFRAME_RELAY_BINARY, STILLFRAME_RELAY_BINARY, "--port", port_text.c_str(), "--address",
            "127.0.0.1", static_cast<char*>(nullptr));
    }, descriptors);
  }
  // Runs a server of this process's code with `config`; its port is filled in.
  ChildRelay(relay::RelayConfig config, rlim_t descriptors) {
    start([&] {
      config.address = "127.0.0.1";
      config.port = port_;
      engine::set_log_handler([](const engine::LogLine& line) {
        const std::string text = line.text() + "\n";
        if (write(STDOUT_FILENO, text.data(), text.size()) < 0) _exit(3);
      });
      relay::RelayServer server(config);
      if (!server.listen()) _exit(1);
      server.run();
    }, descriptors);
  }
  ~ChildRelay() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(log_);
  }

  unsigned short port() const { return port_; }
  std::string log() const { return read_file(log_); }
  bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
  double rss_kib() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    while (status >> key) {
      if (key == "VmRSS:") {
        double kib = 0;
        status >> kib;
        return kib;
      }
      status.ignore(1 << 12, '\n');
    }
    return 0;
  }

 private:
  template <typename Run>
  void start(Run run, rlim_t descriptors) {
    port_ = free_port();
    log_ = std::filesystem::temp_directory_path() /
           ("relay-pressure-" + std::to_string(getpid()) + "-" + std::to_string(port_) + ".log");
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, STDOUT_FILENO);
      close(out);
      if (descriptors != 0) {
        const rlimit limit{descriptors, descriptors};
        setrlimit(RLIMIT_NOFILE, &limit);
      }
      run();
      _exit(127);
    }
    EXPECT_TRUE(eventually([&] { return logged("listening on port"); })) << log();
  }

  pid_t pid_ = -1;
  unsigned short port_ = 0;
  std::filesystem::path log_;
};

// Plain TCP connections that never upgrade: each holds one of the server's descriptors.
std::vector<std::unique_ptr<asio::ip::tcp::socket>> hold_sockets(asio::io_context& ioc, unsigned short port,
                                                                 int count) {
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> sockets;
  for (int i = 0; i < count; ++i) {
    auto socket = std::make_unique<asio::ip::tcp::socket>(ioc);
    boost::system::error_code ec;
    socket->connect({asio::ip::make_address("127.0.0.1"), port}, ec);
    if (!ec) sockets.push_back(std::move(socket));
  }
  return sockets;
}

bool serves(unsigned short port) {
  TestClient client(port);
  if (!client.connected()) return false;
  client.call("fetch_player_count");
  const std::optional<Call> answer = client.next(3s);
  return answer && answer->method == "receive_player_count";
}

TEST(RelayDescriptorsTest, TheConnectionCapStaysBelowTheDescriptorLimitAndFreedSocketsAreServedAgain) {
  ChildRelay relay(64);
  EXPECT_TRUE(relay.logged("descriptor limit 64: at most 32 connections")) << relay.log();
  asio::io_context ioc;
  auto held = hold_sockets(ioc, relay.port(), 40);
  // Past the cap a socket is closed at once; the server never runs out of descriptors itself.
  EXPECT_TRUE(eventually([&] { return relay.log().find("the server is full") != std::string::npos; }));
  EXPECT_FALSE(serves(relay.port()));
  held.clear();
  EXPECT_TRUE(eventually([&] { return serves(relay.port()); })) << relay.log();
  EXPECT_FALSE(relay.logged("cannot accept"));
}

// Each thread holds descriptors of its own: with many threads under a small limit the cap leaves room
// for them, so that a client past the cap is closed at once and accepting never runs out.
TEST(RelayDescriptorsTest, TheReserveCountsEachThreadsOwnDescriptors) {
  relay::RelayConfig config;
  config.threads = 15;
  config.handshake_timeout = 30s;
  ChildRelay relay(config, 256);
  EXPECT_TRUE(relay.logged("descriptor limit 256: at most 179 connections")) << relay.log();
  asio::io_context ioc;
  auto held = hold_sockets(ioc, relay.port(), 240);
  EXPECT_TRUE(eventually([&] { return relay.logged("the server is full"); })) << relay.log();
  EXPECT_FALSE(relay.logged("cannot accept")) << relay.log();
  held.clear();
  EXPECT_TRUE(eventually([&] { return serves(relay.port()); })) << relay.log();
}

#if defined(__SANITIZE_ADDRESS__)
#define STILLFRAME_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STILLFRAME_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define STILLFRAME_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STILLFRAME_TSAN 1
#endif
#endif

TEST(RelayDescriptorsTest, AnAcceptThatFailsForWantOfDescriptorsIsLoggedAndTriedAgain) {
#ifdef STILLFRAME_ASAN
  // The sanitizers' runtime opens a pipe to test memory before it reads a type's vtable; with no
  // descriptor left it reports errors the server does not have.
  GTEST_SKIP() << "the sanitizers' own checks need descriptors this test uses up";
#endif
  relay::RelayConfig config;
  // No room kept for the server's own descriptors but its one thread's, so that accepting does run out.
  config.reserved_descriptors = 0;
  config.threads = 1;
  config.accept_backoff = 50ms;
  config.handshake_timeout = 30s;
  ChildRelay relay(config, 48);
  asio::io_context ioc;
  auto held = hold_sockets(ioc, relay.port(), 60);
  EXPECT_TRUE(eventually([&] { return relay.logged("cannot accept connections: Too many open files"); }))
      << relay.log();
  held.clear();
  EXPECT_TRUE(eventually([&] { return serves(relay.port()); })) << relay.log();
  EXPECT_TRUE(relay.logged("accepting connections again")) << relay.log();
}

// Each step queues bytes for a client (or writes some out, as a negative count) and names the
// clients the budget drops for it.
struct BudgetStep {
  std::int64_t id;
  long bytes;
  std::vector<std::int64_t> dropped;
};
struct BudgetCase {
  const char* what;
  std::size_t limit;
  std::vector<BudgetStep> steps;
  std::size_t total_after;
};

TEST(SendBudgetTest, DropsTheClientsWithTheMostQueuedFirstUntilTheNewBytesFit) {
  const BudgetCase cases[] = {
      {"within the budget nobody goes", 100, {{1, 40, {}}, {2, 60, {}}}, 100},
      {"the largest backlog goes first", 100, {{1, 50, {}}, {2, 30, {}}, {3, 30, {1}}}, 60},
      {"only the largest goes, though a smaller one would have made room",
       100,
       {{1, 40, {}}, {2, 35, {}}, {3, 20, {}}, {4, 30, {1}}},
       85},
      {"the client the bytes are for goes when it would be the largest",
       100,
       {{1, 30, {}}, {2, 60, {}}, {2, 20, {2}}},
       30},
      {"bytes written out make room again", 100, {{1, 80, {}}, {1, -50, {}}, {2, 60, {}}}, 90},
      {"a frame larger than the whole budget drops only its reader",
       100,
       {{1, 10, {}}, {2, 150, {2}}},
       10},
      {"a client whose queue ran empty is never named",
       100,
       {{1, 50, {}}, {1, -50, {}}, {3, 40, {}}, {3, -40, {}}, {2, 120, {2}}, {2, 90, {}}},
       90},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.what);
    relay::SendBudget budget(c.limit);
    for (const BudgetStep& step : c.steps) {
      if (step.bytes < 0) {
        budget.written(step.id, static_cast<std::size_t>(-step.bytes));
        continue;
      }
      EXPECT_EQ(budget.add(step.id, static_cast<std::size_t>(step.bytes)), step.dropped)
          << "queuing " << step.bytes << " for " << step.id;
    }
    EXPECT_EQ(budget.total(), c.total_after);
  }
}

TEST(SendBudgetTest, ADroppedOrForgottenClientCountsNoMore) {
  relay::SendBudget budget(100);
  budget.add(1, 70);
  budget.add(2, 20);
  EXPECT_EQ(budget.add(3, 30), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(budget.queued(1), 0u);
  budget.written(1, 10);  // a write that ends after the drop
  budget.forget(2);
  EXPECT_EQ(budget.total(), 30u);
  EXPECT_EQ(budget.queued(3), 30u);
}

using RelayBudgetTest = RelayTest;

TEST_F(RelayBudgetTest, TheSlowestReaderIsDroppedWhenTheServersBudgetIsSpentAndTheOthersKeepTheirCalls) {
  config.max_send_buffer_bytes = 64u << 20;  // far above the budget: the budget decides here
  config.max_queued_bytes = 1u << 20;
  config.rate_burst = 1000;
  auto host = client();
  const std::string code = host_room(*host);
  auto sleeper = client();
  join(*host, *sleeper, code, "Sleeper");
  auto other_host = client();
  const std::string other_code = host_room(*other_host, "Other");
  auto reader = client();
  join(*other_host, *reader, other_code, "Reader");
  // The reader reads only later; a few small calls wait for it meanwhile.
  for (int i = 0; i < 5; ++i) other_host->call("relay", {"opponent_tick", engine::Array{i}});
  other_host->sync();
  const engine::Array big{std::string(60u << 10, 'x')};
  for (int i = 0; i < 400; ++i) host->call("relay", {"send_match_data", big});
  EXPECT_EQ(host->expect("receive_opponent_left", 20s).args, (engine::Array{"Sleeper", "disconnected"}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(reader->expect("opponent_tick").args, (engine::Array{i}));
}

TEST(RelayMemoryTest, MemoryGoesBackAfterAWaveOfSlowReadersLeaves) {
#ifdef STILLFRAME_ASAN
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
#ifdef STILLFRAME_TSAN
  GTEST_SKIP() << "the thread sanitizer's allocator keeps freed memory for its own";
#endif
  ChildRelay relay;
  asio::io_context ioc;
  // A wave of rooms whose guests stop reading while their hosts relay far more than the send buffer.
  auto wave = [&](std::size_t payload) {
    std::vector<std::unique_ptr<TestClient>> hosts, guests;
    for (int r = 0; r < 10; ++r) {
      hosts.push_back(std::make_unique<TestClient>(relay.port()));
      TestClient& host = *hosts.back();
      host.call("create_match", {"Host", false, "", "", true});
      host.expect("your_relay_id");
      const Call id = host.expect("receive_match_id");
      guests.push_back(std::make_unique<TestClient>(relay.port()));
      guests.back()->call("player_join_game", {"Sleeper", id.args.empty() ? engine::Variant() : id.args[0], ""});
      guests.back()->skip_to("player_connected_relay");
      host.expect("player_connected_relay");
    }
    const engine::Array data{std::string(payload, 'x')};
    for (int i = 0; i < 80; ++i)
      for (auto& host : hosts) host->call("relay", {"send_match_data", data});
    if (payload > (64u << 10))
      for (auto& host : hosts) host->skip_to("receive_opponent_left", 20s);
  };
  // The level before: the same rooms come and go once, with calls that everyone reads in time.
  wave(64);
  wave(64);
  usleep(1500000);
  const double before = relay.rss_kib();
  wave(256u << 10);
  double after = 0;
  // What the wave queued (tens of MiB) is handed back within a few seconds of its leaving.
  EXPECT_TRUE(eventually(
      [&] {
        after = relay.rss_kib();
        return after <= before * 1.2;
      },
      10s))
      << "resident " << before << " KiB before the slow readers, " << after << " KiB after";
}

}  // namespace
}  // namespace relay_test
