// Load on the relay over loopback: thousands of connected clients with rooms exchanging turns (the
// relay's latency), a churn of rooms opening and closing (the server's memory over time), and slow
// readers (dropped at the send-buffer cap instead of growing the server).
//
// The server is the real stillframe-relay in a child process, so that it and the clients each have
// their own descriptor table (the limit here is 20,000 a process; 10,000 clients take 10,000 on each
// side) and so that its memory (VmRSS) is its own. Every client is a plain asynchronous WebSocket on its own
// socket; a few threads run them all. Everything is bounded in count and in time; the figures are the
// counters.
//
//   RELAY_CHURN_SECONDS=600 bench_relay_load --benchmark_filter=Churn   (the churn's length, at most 900)
//   RELAY_SERVER="node bench/node-relay/relay.js" bench_relay_load ...  (another server under the same load;
//     it is given --port PORT --address 127.0.0.1)
//   RELAY_LOAD_THREADS=2   (the load's own threads, 4 by default)
//   RELAY_SERVER_CPUS=0,1  (the cores the server is kept to, given as a list of numbers)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "net/Message.h"
#include "relay/RelayConfig.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// ---- The server, in its own process ----

// The real `stillframe-relay` with its own limits, on a loopback port that was free a moment ago;
// its log goes nowhere.
class ServerProcess {
 public:
  ServerProcess() {
    {
      asio::io_context ioc;
      tcp::acceptor probe(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
      port_ = probe.local_endpoint().port();
    }
    const std::string port = std::to_string(port_);
    std::vector<std::string> command;
    if (const char* other = std::getenv("RELAY_SERVER"); other && *other) {
      std::istringstream words(other);
      for (std::string word; words >> word;) command.push_back(word);
    } else {
      command.push_back(STILLFRAME_RELAY_BINARY);
    }
    for (const char* word : {"--port", port.c_str(), "--address", "127.0.0.1"}) command.emplace_back(word);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // The server may be kept to cores of its own, away from the load.
      if (const char* cpus = std::getenv("RELAY_SERVER_CPUS"); cpus && *cpus) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (const char* c = cpus; *c; ++c)
          if (*c >= '0' && *c <= '9') CPU_SET(std::atoi(c), &set), c += std::strspn(c, "0123456789") - 1;
        sched_setaffinity(0, sizeof(set), &set);
      }
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    // Up once it accepts.
    const auto limit = Clock::now() + 5s;
    for (;;) {
      asio::io_context ioc;
      tcp::socket socket(ioc);
      beast::error_code ec;
      socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), ec);
      if (!ec) break;
      if (pid_ <= 0 || Clock::now() > limit) {
        port_ = 0;
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(50ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  unsigned short port() const { return port_; }
  // The server's CPU time so far (user and system), in seconds.
  double cpu_seconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(std::min(text.size(), text.rfind(')') + 1)));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
      if (i >= 12) ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  // The server's resident memory in MiB.
  double rss_mib() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    while (status >> key) {
      if (key == "VmRSS:") {
        double kib = 0;
        status >> kib;
        return kib / 1024.0;
      }
      status.ignore(1 << 12, '\n');
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

// Lets this process open as many sockets as its hard limit allows; the child inherits it.
void raise_descriptor_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::size_t descriptor_limit() {
  rlimit limit{};
  return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<std::size_t>(limit.rlim_cur) : 1024;
}

// This process's CPU time so far (every thread, user and system), in seconds.
double own_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The cores this process may run on.
std::size_t own_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof(set), &set) == 0 ? static_cast<std::size_t>(CPU_COUNT(&set)) : 1;
}

std::size_t load_threads() {
  const char* env = std::getenv("RELAY_LOAD_THREADS");
  return env ? static_cast<std::size_t>(std::clamp(std::atol(env), 1L, 16L)) : 4;
}

// ---- A client ----

class Client : public std::enable_shared_from_this<Client> {
 public:
  explicit Client(asio::io_context& ioc) : ws_(ioc) {}

  std::function<void()> on_open;
  std::function<void(net::RemoteCall&)> on_call;
  std::function<void()> on_close;
  // A slow reader stops reading once it is in its room.
  bool reading = true;
  bool is_open() const { return open_; }

  void connect(const tcp::endpoint& endpoint) {
    auto self = shared_from_this();
    beast::get_lowest_layer(ws_).async_connect(endpoint, [self](beast::error_code ec) {
      if (ec) return self->ended();
      // Turns are a few small calls at once: each goes out as it is written.
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).set_option(tcp::no_delay(true), ignored);
      self->ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
        request.set(beast::http::field::sec_websocket_protocol, "binary");
      }));
      self->ws_.async_handshake("127.0.0.1", "/", [self](beast::error_code ec2) {
        if (ec2) return self->ended();
        self->ws_.binary(true);
        self->open_ = true;
        self->read();
        if (self->on_open) self->on_open();
      });
    });
  }
  void call(const std::string& method, const engine::Array& args = {}) {
    if (!open_) return;
    outbox_.push_back(std::make_shared<engine::Bytes>(net::encode_call(method, args)));
    if (outbox_.size() == 1) write();
  }
  // Closes the socket without a goodbye.
  void drop() {
    open_ = false;
    beast::error_code ec;
    beast::get_lowest_layer(ws_).close(ec);
  }

 private:
  void read() {
    if (!reading) return;
    auto self = shared_from_this();
    ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) {
      if (ec) return self->ended();
      const auto data = self->buffer_.cdata();
      engine::Expected<net::RemoteCall> call =
          net::decode_call({static_cast<const std::uint8_t*>(data.data()), data.size()});
      self->buffer_.consume(self->buffer_.size());
      if (call && self->on_call) self->on_call(*call);
      self->read();
    });
  }
  void write() {
    auto self = shared_from_this();
    ws_.async_write(asio::buffer(*outbox_.front()), [self](beast::error_code ec, std::size_t) {
      if (ec) return self->ended();
      self->outbox_.pop_front();
      if (!self->outbox_.empty()) self->write();
    });
  }
  void ended() {
    const bool was = open_ || !closed_;
    open_ = false;
    if (closed_) return;
    closed_ = true;
    if (was && on_close) on_close();
  }

  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::shared_ptr<engine::Bytes>> outbox_;
  bool open_ = false;
  bool closed_ = false;
};

// Threads that each run an io_context; work for one is posted to it.
class Workers {
 public:
  explicit Workers(std::size_t count) : contexts_(count) {
    for (auto& ioc : contexts_) {
      guards_.emplace_back(asio::make_work_guard(ioc));
      threads_.emplace_back([&ioc] { ioc.run(); });
    }
  }
  ~Workers() { stop(); }
  asio::io_context& at(std::size_t i) { return contexts_[i % contexts_.size()]; }
  std::size_t size() const { return contexts_.size(); }
  void stop() {
    for (auto& ioc : contexts_) ioc.stop();
    for (auto& thread : threads_)
      if (thread.joinable()) thread.join();
  }

 private:
  std::deque<asio::io_context> contexts_;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards_;
  std::vector<std::thread> threads_;
};

// Waits up to `limit` for pred.
template <typename Pred>
bool wait_for(Pred pred, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!pred()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Latencies in microseconds, gathered from every thread.
struct Latencies {
  std::mutex mutex;
  std::vector<std::uint32_t> samples;
  void add(std::int64_t sent_ns) {
    const auto us = static_cast<std::uint32_t>(std::max<std::int64_t>(0, (now_ns() - sent_ns) / 1000));
    std::lock_guard lock(mutex);
    samples.push_back(us);
  }
  double percentile_ms(double p) {
    std::lock_guard lock(mutex);
    if (samples.empty()) return 0;
    const std::size_t at = std::min(samples.size() - 1, static_cast<std::size_t>(p * samples.size()));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return samples[at] / 1000.0;
  }
};

// ---- A room of two clients that exchanges turns ----

// The share of its cores above which the load is taken as at its limit (its threads also wait on the
// sockets, so a load at its limit never quite shows all of them busy).
constexpr double LOAD_SATURATED_SHARE = 0.9;

// Calls each side sends a turn (its tick, commitment, reveal and acknowledgement).
constexpr int CALLS_A_TURN = 4;

struct Room : std::enable_shared_from_this<Room> {
  std::shared_ptr<Client> host, guest;
  asio::steady_timer timer;
  std::chrono::milliseconds turn_interval;
  Latencies* latencies;
  std::atomic<bool>* measuring;
  std::atomic<std::int64_t>* relayed;
  int turns_left = -1;  // negative: until stopped
  // Its first turn waits until every room has joined (start_turn from outside): a room turning again
  // at once, alone on the server, makes its calls far faster than the server's rate limit allows.
  bool waits_for_all = false;
  bool joined = false, ended = false;
  int host_got = 0, guest_got = 0;
  std::function<void()> done;  // the room has closed (churn)
  std::minstd_rand rng{static_cast<unsigned>(now_ns())};

  Room(asio::io_context& ioc, std::chrono::milliseconds interval, Latencies* l, std::atomic<bool>* m,
       std::atomic<std::int64_t>* r)
      : host(std::make_shared<Client>(ioc)),
        guest(std::make_shared<Client>(ioc)),
        timer(ioc),
        turn_interval(interval),
        latencies(l),
        measuring(m),
        relayed(r) {}

  void open(const tcp::endpoint& endpoint) {
    auto self = shared_from_this();
    host->on_open = [self] { self->host->call("create_match", {"Host", false, "", "", true}); };
    host->on_call = [self, endpoint](net::RemoteCall& call) {
      if (call.method == "receive_match_id" && !call.args.empty()) {
        const engine::Variant code = call.args[0];
        self->guest->on_open = [self, code] { self->guest->call("player_join_game", {"Guest", code, ""}); };
        self->guest->connect(endpoint);
      } else if (call.method == "player_connected_relay") {
        self->joined = true;
        if (!self->waits_for_all) self->start_turn();
      } else if (call.method == "opponent_tick") {
        self->heard(call, self->host_got, false);
      }
    };
    guest->on_call = [self](net::RemoteCall& call) {
      if (call.method == "opponent_tick") self->heard(call, self->guest_got, true);
    };
    host->on_close = [self] { self->finish(); };
    guest->on_close = [self] { self->finish(); };
    host->connect(endpoint);
  }
  void send_turn(Client& from) {
    for (int i = 0; i < CALLS_A_TURN; ++i) from.call("relay", {"opponent_tick", engine::Array{now_ns(), i}});
  }
  void start_turn() {
    if (ended) return;
    if (turns_left == 0) return leave();
    if (turns_left > 0) --turns_left;
    send_turn(*host);
  }
  void heard(const net::RemoteCall& call, int& got, bool guest_side) {
    if (!call.args.empty() && call.args[0].is_int() && measuring->load())
      latencies->add(call.args[0].as_int());
    relayed->fetch_add(1, std::memory_order_relaxed);
    if (++got < CALLS_A_TURN) return;
    got = 0;
    if (guest_side) return send_turn(*guest);
    auto self = shared_from_this();
    // Players take their time: rooms drift apart instead of all turning at once.
    std::uniform_int_distribution<std::int64_t> spread(turn_interval.count() / 2,
                                                       turn_interval.count() * 3 / 2);
    timer.expires_after(std::chrono::milliseconds(spread(rng)));
    timer.async_wait([self](beast::error_code ec) {
      if (!ec) self->start_turn();
    });
  }
  void leave() {
    guest->call("leave_match");
    auto self = shared_from_this();
    // The goodbye goes out before the sockets close.
    timer.expires_after(5ms);
    timer.async_wait([self](beast::error_code) {
      self->guest->drop();
      self->host->drop();
      self->finish();
    });
  }
  void stop() {
    ended = true;
    timer.cancel();
  }
  void finish() {
    if (ended && !done) return;
    ended = true;
    timer.cancel();
    // The clients' handlers hold the room: let them go once none of them runs.
    auto self = shared_from_this();
    asio::post(timer.get_executor(), [self] {
      for (Client* client : {self->host.get(), self->guest.get()}) {
        client->on_open = nullptr;
        client->on_call = nullptr;
        client->on_close = nullptr;
      }
    });
    if (done) {
      auto callback = std::move(done);
      done = nullptr;
      callback();
    }
  }
};

// Connects `count` idle clients to the server, at most `in_flight` handshakes at a time. Each asks for
// the player count now and then, as a lobby does, so that the idle time-out does not close it.
struct IdleClients {
  std::vector<std::shared_ptr<Client>> clients;
  std::atomic<std::int64_t> opened{0}, closed{0};
  std::vector<std::unique_ptr<asio::steady_timer>> timers;

  void connect(Workers& workers, const tcp::endpoint& endpoint, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      while (static_cast<std::int64_t>(i) - opened.load() - closed.load() > 256)
        std::this_thread::sleep_for(1ms);
      auto client = std::make_shared<Client>(workers.at(i));
      client->on_open = [this] { opened.fetch_add(1); };
      client->on_close = [this] { closed.fetch_add(1); };
      clients.push_back(client);
      asio::post(workers.at(i), [client, endpoint] { client->connect(endpoint); });
    }
    wait_for([&] { return opened.load() + closed.load() >= static_cast<std::int64_t>(count); }, 60s);
    // A lobby's call every 30 s, spread over each thread's clients.
    for (std::size_t w = 0; w < workers.size(); ++w) {
      timers.push_back(std::make_unique<asio::steady_timer>(workers.at(w)));
      tick(workers, w, 0);
    }
  }
  void tick(Workers& workers, std::size_t w, std::size_t round) {
    asio::steady_timer& timer = *timers[w];
    timer.expires_after(1s);
    timer.async_wait([this, &workers, w, round](beast::error_code ec) {
      if (ec) return;
      for (std::size_t i = w + workers.size() * (round % 30); i < clients.size(); i += workers.size() * 30)
        clients[i]->call("fetch_player_count");
      tick(workers, w, round + 1);
    });
  }
};

// One client's question to the server: how many clients it holds.
std::int64_t server_player_count(asio::io_context& ioc, const tcp::endpoint& endpoint) {
  auto client = std::make_shared<Client>(ioc);
  std::atomic<std::int64_t> count{-1};
  client->on_open = [client] { client->call("fetch_player_count"); };
  client->on_call = [&count](net::RemoteCall& call) {
    if (call.method == "receive_player_count" && !call.args.empty() && call.args[0].is_int())
      count = call.args[0].as_int();
  };
  asio::post(ioc, [client, endpoint] { client->connect(endpoint); });
  wait_for([&] { return count.load() >= 0; }, 10s);
  asio::post(ioc, [client] {
    client->on_call = nullptr;
    client->drop();
  });
  return count.load() - 1;  // not counting itself
}

// ---- The benchmarks ----

// Args: clients, rooms (each two of the clients), seconds of turns, milliseconds between turns.
void BM_RelayLoad(benchmark::State& state) {
  raise_descriptor_limit();
  const auto clients = static_cast<std::size_t>(state.range(0));
  const auto room_count = static_cast<std::size_t>(state.range(1));
  const auto seconds = std::chrono::seconds(state.range(2));
  const auto interval = std::chrono::milliseconds(state.range(3));
  if (clients + 64 > descriptor_limit() || room_count * 2 > clients) {
    state.SkipWithError("more clients than this process may open sockets");
    return;
  }
  engine::set_log_handler([](const engine::LogLine&) {});
  for (auto _ : state) {
    ServerProcess server;
    if (server.port() == 0) {
      state.SkipWithError("the server did not start");
      break;
    }
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), server.port());
    const double rss_start = server.rss_mib();
    Workers workers(load_threads());
    IdleClients idle;
    idle.connect(workers, endpoint, clients - room_count * 2);

    Latencies latencies;
    std::atomic<bool> measuring{false};
    std::atomic<std::int64_t> relayed{0};
    std::vector<std::shared_ptr<Room>> rooms;
    for (std::size_t i = 0; i < room_count; ++i) {
      rooms.push_back(std::make_shared<Room>(workers.at(i), interval, &latencies, &measuring, &relayed));
      rooms.back()->waits_for_all = interval.count() == 0;
      asio::post(workers.at(i), [room = rooms.back(), endpoint] { room->open(endpoint); });
      if (i % 200 == 199) std::this_thread::sleep_for(50ms);
    }
    wait_for([&] { return std::all_of(rooms.begin(), rooms.end(), [](const auto& r) { return r->joined; }); },
             60s);
    const auto joined = std::count_if(rooms.begin(), rooms.end(), [](const auto& r) { return r->joined; });
    const std::int64_t held = server_player_count(workers.at(0), endpoint);
    for (auto& room : rooms)
      if (room->waits_for_all) asio::post(room->timer.get_executor(), [room] { room->start_turn(); });
    // Settle, then measure.
    std::this_thread::sleep_for(2s);
    const std::int64_t relayed_before = relayed.load();
    const double cpu_before = server.cpu_seconds();
    const double load_cpu_before = own_cpu_seconds();
    measuring = true;
    const auto began = Clock::now();
    std::this_thread::sleep_for(seconds);
    measuring = false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
    const std::int64_t relayed_during = relayed.load() - relayed_before;
    const double cpu_during = server.cpu_seconds() - cpu_before;
    const double load_cpu_during = own_cpu_seconds() - load_cpu_before;
    const double rss_end = server.rss_mib();
    // Rooms whose clients the server closed (a client past its rate limit among them).
    const auto cut = std::count_if(rooms.begin(), rooms.end(), [](const auto& r) { return r->ended; });
    for (auto& room : rooms) asio::post(room->timer.get_executor(), [room] { room->stop(); });
    std::this_thread::sleep_for(100ms);

    state.counters["clients_open"] = static_cast<double>(idle.opened.load() + joined * 2);
    state.counters["server_holds"] = static_cast<double>(held);
    state.counters["rooms_playing"] = static_cast<double>(joined);
    state.counters["rooms_cut"] = static_cast<double>(cut);
    state.counters["relayed_per_s"] = static_cast<double>(relayed_during) / elapsed;
    state.counters["server_cpu"] = cpu_during / elapsed;
    state.counters["cpu_us_per_call"] =
        relayed_during > 0 ? cpu_during * 1e6 / static_cast<double>(relayed_during) : 0;
    // The load's own share of cores, beside what it could have: a saturation measured while the load
    // itself is near its limit is the load's figure, not the server's.
    const double load_limit = static_cast<double>(std::min(load_threads(), own_cores()));
    state.counters["load_cpu"] = load_cpu_during / elapsed;
    state.counters["load_limit"] = load_limit;
    state.counters["load_saturated"] = load_cpu_during / elapsed >= LOAD_SATURATED_SHARE * load_limit ? 1 : 0;
    state.counters["p50_ms"] = latencies.percentile_ms(0.50);
    state.counters["p99_ms"] = latencies.percentile_ms(0.99);
    state.counters["max_ms"] = latencies.percentile_ms(1.0);
    state.counters["rss_start_MiB"] = rss_start;
    state.counters["rss_end_MiB"] = rss_end;
    state.counters["idle_closed"] = static_cast<double>(idle.closed.load());
    workers.stop();
  }
  engine::set_log_handler({});
}
BENCHMARK(BM_RelayLoad)
    ->Args({10000, 1000, 20, 1000})
    ->Args({10000, 1000, 20, 500})
    ->Args({10000, 1000, 20, 200})
    ->Args({2000, 1000, 20, 200})
    // 40,000 relayed calls a second: each room's turn is eight calls, one turn a second.
    ->Args({10000, 5000, 10, 1000})
    // Saturation: every room turns again as soon as its last call arrives.
    ->Args({2000, 1000, 10, 0})
    // The same with three times the rooms: each client may make 100 calls a second (the server's
    // rate limit), which caps 2,000 clients at 200,000 relayed calls a second, below what several
    // server threads carry.
    ->Args({6000, 3000, 10, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Rooms opening, playing a few turns and closing, over and over, with idle clients connected: the
// server's memory at the start, its highest and at the end. Args: idle clients, rooms at a time.
void BM_RelayChurn(benchmark::State& state) {
  raise_descriptor_limit();
  const auto idle_count = static_cast<std::size_t>(state.range(0));
  const auto concurrent = static_cast<std::size_t>(state.range(1));
  long seconds = 60;
  if (const char* env = std::getenv("RELAY_CHURN_SECONDS")) seconds = std::clamp(std::atol(env), 5L, 900L);
  engine::set_log_handler([](const engine::LogLine&) {});
  for (auto _ : state) {
    ServerProcess server;
    if (server.port() == 0) {
      state.SkipWithError("the server did not start");
      break;
    }
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), server.port());
    Workers workers(4);
    IdleClients idle;
    idle.connect(workers, endpoint, idle_count);

    Latencies latencies;
    std::atomic<bool> measuring{false};
    std::atomic<std::int64_t> relayed{0}, cycles{0};
    std::atomic<bool> running{true};
    // Each slot opens a room, plays three turns, leaves and opens the next.
    std::function<void(std::size_t)> cycle = [&](std::size_t slot) {
      if (!running.load()) return;
      auto room = std::make_shared<Room>(workers.at(slot), 20ms, &latencies, &measuring, &relayed);
      room->turns_left = 3;
      room->done = [&, slot] {
        cycles.fetch_add(1);
        asio::post(workers.at(slot), [&, slot] { cycle(slot); });
      };
      room->open(endpoint);
    };
    // Warm-up: a first round of rooms, then the start figure.
    for (std::size_t slot = 0; slot < concurrent; ++slot)
      asio::post(workers.at(slot), [&, slot] { cycle(slot); });
    std::this_thread::sleep_for(10s);
    const double rss_start = server.rss_mib();
    const std::int64_t cycles_start = cycles.load();
    double rss_max = rss_start;
    // The figure at each quarter of the run shows whether memory creeps or levels off.
    double rss_quarters[3] = {};
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      std::this_thread::sleep_for(1s);
      const double rss = server.rss_mib();
      rss_max = std::max(rss_max, rss);
      const auto quarter = (Clock::now() - begin) * 4 / std::chrono::seconds(seconds);
      if (quarter >= 1 && quarter <= 3 && rss_quarters[quarter - 1] == 0) rss_quarters[quarter - 1] = rss;
    }
    const double rss_end = server.rss_mib();
    running = false;
    std::this_thread::sleep_for(500ms);
    state.counters["seconds"] = static_cast<double>(seconds);
    state.counters["rooms_opened_closed"] = static_cast<double>(cycles.load() - cycles_start);
    state.counters["connections_made"] = static_cast<double>((cycles.load() - cycles_start) * 2);
    state.counters["rss_start_MiB"] = rss_start;
    state.counters["rss_max_MiB"] = rss_max;
    state.counters["rss_q1_MiB"] = rss_quarters[0];
    state.counters["rss_q2_MiB"] = rss_quarters[1];
    state.counters["rss_q3_MiB"] = rss_quarters[2];
    state.counters["rss_end_MiB"] = rss_end;
    state.counters["idle_open"] = static_cast<double>(idle.opened.load() - idle.closed.load());
    workers.stop();
  }
  engine::set_log_handler({});
}
BENCHMARK(BM_RelayChurn)->Args({8000, 200})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Rooms whose guest stops reading while the host relays large calls to it: each guest is dropped at
// the send-buffer cap, and the server's memory stays within the caps. Arg: slow rooms.
void BM_RelaySlowReaders(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  engine::set_log_handler([](const engine::LogLine&) {});
  for (auto _ : state) {
    const relay::RelayConfig config;  // the server's own limits
    ServerProcess server;
    if (server.port() == 0) {
      state.SkipWithError("the server did not start");
      break;
    }
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), server.port());
    Workers workers(2);
    std::atomic<std::int64_t> dropped{0}, joined{0};
    std::vector<std::shared_ptr<Client>> hosts, guests;
    const engine::Array big{std::string(256u << 10, 'x')};
    for (std::size_t i = 0; i < count; ++i) {
      asio::io_context& ioc = workers.at(i);
      auto host = std::make_shared<Client>(ioc), guest = std::make_shared<Client>(ioc);
      hosts.push_back(host);
      guests.push_back(guest);
      guest->on_call = [guest](net::RemoteCall& call) {
        if (call.method == "player_connected_relay") guest->reading = false;
      };
      host->on_open = [host] { host->call("create_match", {"Host", false, "", "", true}); };
      host->on_call = [&, host, guest, endpoint](net::RemoteCall& call) {
        if (call.method == "receive_match_id" && !call.args.empty()) {
          const engine::Variant code = call.args[0];
          guest->on_open = [guest, code] { guest->call("player_join_game", {"Sleeper", code, ""}); };
          guest->connect(endpoint);
        } else if (call.method == "player_connected_relay") {
          joined.fetch_add(1);
          // Within the rate limit's burst: far more than the cap and the socket buffers together.
          for (int n = 0; n < 80; ++n) host->call("relay", {"send_match_data", big});
        } else if (call.method == "receive_opponent_left") {
          dropped.fetch_add(1);
        }
      };
      asio::post(ioc, [host, endpoint] { host->connect(endpoint); });
    }
    const double rss_start = server.rss_mib();
    double rss_max = rss_start;
    const auto end = Clock::now() + 60s;
    while (dropped.load() < static_cast<std::int64_t>(count) && Clock::now() < end) {
      std::this_thread::sleep_for(100ms);
      rss_max = std::max(rss_max, server.rss_mib());
    }
    // The server hands freed memory back a second after the last of them goes. The hosts may still
    // be sending what is left of their calls then; after it, they leave too.
    std::this_thread::sleep_for(3s);
    const double rss_after_drops = server.rss_mib();
    for (std::size_t i = 0; i < hosts.size(); ++i)
      asio::post(workers.at(i), [host = hosts[i]] { host->drop(); });
    std::this_thread::sleep_for(3s);
    state.counters["slow_readers"] = static_cast<double>(joined.load());
    state.counters["dropped"] = static_cast<double>(dropped.load());
    state.counters["rss_start_MiB"] = rss_start;
    state.counters["rss_max_MiB"] = rss_max;
    state.counters["rss_after_drops_MiB"] = rss_after_drops;
    state.counters["rss_after_MiB"] = server.rss_mib();
    state.counters["send_cap_MiB"] = static_cast<double>(config.max_send_buffer_bytes) / (1 << 20);
    workers.stop();
  }
  engine::set_log_handler({});
}
BENCHMARK(BM_RelaySlowReaders)->Arg(10)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
