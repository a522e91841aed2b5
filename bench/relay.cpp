// The relay on loopback: a call relayed from one player to the other and back, with a number of
// other rooms open on the same server. Bounded: at most 200 rooms, each client on its own socket.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MsgPack.h"
#include "net/Message.h"
#include "net/relay/BeastRelaySocket.h"
#include "relay/RelayServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// One client speaking the raw protocol; remembers the last call the server sent.
struct Client {
  std::unique_ptr<net::BeastRelaySocket> socket;
  bool open = false;
  std::string last_method;
  engine::Array last_args;
  int received = 0;

  // Both handlers capture `this`, so a Client has to stay at one address for as long as its socket
  // lives; Room holds it through a unique_ptr, which lets the Room itself move.
  explicit Client(const std::string& url) : socket(net::BeastRelaySocket::open(url)) {
    socket->events.opened = [this] { open = true; };
    socket->events.message = [this](std::span<const std::uint8_t> frame) {
      engine::Expected<net::RemoteCall> call = net::decode_call(frame);
      // A frame that does not decode is not counted, so it cannot end a wait on `received`.
      if (!call) return;
      last_method = call->method;
      last_args = call->args;
      ++received;
    };
  }
  // Polls until pred holds or a second passes.
  template <typename Pred>
  bool wait(Pred pred) {
    // The predicate is tested before the first poll, so a condition that already holds returns
    // true at once. The loop spins without sleeping, which keeps a sleep's granularity out of the
    // measured round trip.
    const auto limit = Clock::now() + std::chrono::seconds(1);
    while (!pred()) {
      socket->poll();
      if (Clock::now() > limit) return false;
    }
    return true;
  }
  void call(const std::string& method, const engine::Array& args = {}) {
    socket->send(net::encode_call(method, args));
  }
};

struct Room {
  std::unique_ptr<Client> host, guest;
};

bool open_room(const std::string& url, Room& room) {
  room.host = std::make_unique<Client>(url);
  room.guest = std::make_unique<Client>(url);
  if (!room.host->wait([&] { return room.host->open; }) ||
      !room.guest->wait([&] { return room.guest->open; }))
    return false;
  room.host->call("create_match", {"Host", false, "", "", true});
  if (!room.host->wait([&] { return room.host->last_method == "receive_match_id"; })) return false;
  // The match id is read before the host is polled again, since its next call would overwrite
  // `last_args`.
  room.guest->call("player_join_game", {"Guest", room.host->last_args[0], ""});
  return room.guest->wait([&] { return room.guest->last_method == "player_connected_relay"; }) &&
         room.host->wait([&] { return room.host->last_method == "player_connected_relay"; });
}

void BM_RelayRoundTrip(benchmark::State& state) {
  engine::set_log_handler([](const engine::LogLine&) {});
  relay::RelayConfig config;
  config.address = "127.0.0.1";
  // Port 0 lets the system pick a free port; the URL is therefore built from `server.port()` after
  // `listen()`.
  config.port = 0;
  config.rate_per_second = 1e9;
  config.rate_burst = 1e9;
  relay::RelayServer server(config);
  if (!server.listen()) {
    state.SkipWithError("no port");
    return;
  }
  std::thread thread([&] { server.run(); });
  const std::string url = "ws://127.0.0.1:" + std::to_string(server.port());
  std::vector<Room> rooms(static_cast<std::size_t>(state.range(0)));
  bool ok = true;
  // After a first failure the remaining rooms are not opened and keep null clients.
  for (Room& room : rooms) ok = ok && open_room(url, room);
  if (!ok) state.SkipWithError("a room did not open");
  Room& room = rooms.front();
  const engine::Array ping{"opponent_tick", engine::Array{}};
  for (auto _ : state) {
    // Leaves the loop rather than the function, so that the server thread is still stopped and
    // joined below.
    if (!ok) break;
    // Counts are taken before sending: with 5 calls received so far, the wait ends at the 6th. The
    // method name could not tell a new tick from the previous one.
    const int guest_had = room.guest->received, host_had = room.host->received;
    room.host->call("relay", ping);
    room.guest->wait([&] { return room.guest->received > guest_had; });
    room.guest->call("relay", ping);
    room.host->wait([&] { return room.host->received > host_had; });
  }
  rooms.clear();
  // `run()` uses the server by reference from the other thread, which must be joined before the
  // server is destroyed.
  server.stop();
  thread.join();
  engine::set_log_handler({});
}
// Wall time, because part of each round trip is spent on the server's thread.
BENCHMARK(BM_RelayRoundTrip)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
