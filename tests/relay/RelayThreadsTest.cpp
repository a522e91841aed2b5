// The relay on several threads: players of many rooms relaying at once, to each other and to their
// spectators, while lobby clients open and close rooms. Every call arrives once, in the order sent.

#include <atomic>
#include <boost/asio/read.hpp>
#include <map>
#include <thread>
#include <vector>

#include "engine/Log.h"

#include "relay/RelayTestSupport.h"

namespace relay_test {
namespace {

using RelayThreadsTest = RelayTest;

// [method, [sender, seq]] with both numbers written as 64-bit integers: not as the codec writes
// them, so the server decodes the call instead of passing its bytes on.
engine::Bytes wide_call(std::string_view outer, std::string_view method, std::int64_t sender,
                        std::int64_t seq) {
  engine::Bytes out;
  // Byte by byte: a range insert into the two-byte start trips a false array-bounds warning of
  // the release build's compiler.
  const auto text = [&out](std::string_view s) {
    out.push_back(static_cast<std::uint8_t>(0xa0 | s.size()));
    for (char c : s) out.push_back(static_cast<std::uint8_t>(c));
  };
  out.push_back(0x92);
  text(outer);
  out.push_back(0x92);
  text(method);
  out.push_back(0x92);
  for (std::int64_t v : {sender, seq}) {
    out.push_back(0xd3);
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  return out;
}

TEST_F(RelayThreadsTest, ManyRoomsRelayingAtOnceGetEveryCallOnceAndInOrder) {
  config.threads = 4;
  constexpr int ROOMS = 12;
  constexpr int CALLS = 80;  // of each kind a player, within the rate limit's burst
  struct Room {
    std::unique_ptr<TestClient> host, guest, spectator;
  };
  std::vector<Room> rooms(ROOMS);
  for (int r = 0; r < ROOMS; ++r) {
    Room& room = rooms[r];
    room.host = client();
    const std::string code = host_room(*room.host, "Host");
    room.guest = client();
    join(*room.host, *room.guest, code);
    room.spectator = client();
    spectate(*room.host, *room.guest, *room.spectator, code, "Watcher");
  }

  // Each player sends its calls, half written as the codec writes them and half not, so both of
  // the server's ways keep one order; then reads the other player's.
  auto play = [](TestClient* self, std::int64_t other) {
    for (int i = 0; i < CALLS; ++i) {
      if (i % 2 == 0) {
        self->call("relay", {"opponent_tick", engine::Array{self->id, i}});
        self->call("relay_to_spectators", {"spectator_turn_ready", engine::Array{self->id, i}});
      } else {
        self->send_raw(wide_call("relay", "opponent_tick", self->id, i));
        self->send_raw(wide_call("relay_to_spectators", "spectator_turn_ready", self->id, i));
      }
    }
    for (int i = 0; i < CALLS; ++i) {
      const Call call = self->expect("opponent_tick");
      ASSERT_EQ(call.args, (engine::Array{other, i})) << "player " << self->id;
    }
  };
  auto watch = [](TestClient* self, std::int64_t host, std::int64_t guest) {
    std::map<std::int64_t, std::int64_t> next{{host, 0}, {guest, 0}};
    for (int i = 0; i < 2 * CALLS; ++i) {
      const Call call = self->expect("spectator_turn_ready");
      ASSERT_EQ(call.args.size(), 2u);
      ASSERT_TRUE(next.contains(call.args[0].as_int())) << "spectator " << self->id;
      ASSERT_EQ(call.args[1].as_int(), next[call.args[0].as_int()]++) << "from " << call.args[0].as_int();
    }
  };
  // Lobby clients keep the hub's rooms and names changing meanwhile.
  std::vector<std::unique_ptr<TestClient>> lobby;
  for (int i = 0; i < 4; ++i) lobby.push_back(client());
  auto churn = [](TestClient* self) {
    for (int round = 0; round < 20; ++round) {
      self->call("create_match", {"Lobby", true, "Churn", "", true});
      self->expect("your_relay_id");
      const Call code = self->expect("receive_match_id");
      ASSERT_EQ(code.args.size(), 1u);
      self->call("leave_match");
      self->call("fetch_player_count");
      self->expect("receive_player_count");
    }
  };

  std::vector<std::thread> threads;
  for (Room& room : rooms) {
    threads.emplace_back(play, room.host.get(), room.guest->id);
    threads.emplace_back(play, room.guest.get(), room.host->id);
    threads.emplace_back(watch, room.spectator.get(), room.host->id, room.guest->id);
  }
  for (auto& c : lobby) threads.emplace_back(churn, c.get());
  for (std::thread& thread : threads) thread.join();

  // Nothing twice: once every call has arrived, nothing more comes.
  for (Room& room : rooms)
    for (TestClient* c : {room.host.get(), room.guest.get(), room.spectator.get()}) {
      c->call("fetch_player_count");
      const Call count = c->expect("receive_player_count");
      EXPECT_EQ(count.args, (engine::Array{ROOMS * 3 + 4}));
    }
}

// A guest's join moves it to its host's thread with calls on their way both sides: its own, sent
// right behind the join (read ahead with it, or still in the socket), and its host's, sent as soon
// as the host hears of it (queued while the guest moves). Nothing is lost or reordered.
TEST_F(RelayThreadsTest, AGuestMovingToItsRoomsThreadKeepsTheCallsOnTheirWay) {
  config.threads = 4;
  std::atomic<int> moves{0};
  const engine::LogHandler previous = engine::set_log_handler([&moves](const engine::LogLine& line) {
    if (line.text().find("moved to its room's thread") != std::string::npos) ++moves;
  });
  constexpr int ROOMS = 16;
  constexpr int CALLS = 60;
  struct Room {
    std::unique_ptr<TestClient> host, guest;
    std::string code;
  };
  std::vector<Room> rooms(ROOMS);
  for (Room& room : rooms) {
    room.host = client();
    room.code = host_room(*room.host, "Host");
  }
  // The guests connect after all the hosts and one more client, so that, handed out in turn, they
  // start on other threads than their hosts.
  std::unique_ptr<TestClient> lobby = client();
  for (Room& room : rooms) room.guest = client();

  auto host_side = [](TestClient* host) {
    host->expect("player_connected_relay");
    for (int i = 0; i < CALLS; ++i)
      host->call("relay", {"opponent_tick", engine::Array{engine::Variant(-i)}});
    for (int i = 0; i < CALLS; ++i) {
      const Call call = host->expect("opponent_tick");
      ASSERT_EQ(call.args, (engine::Array{i})) << "host " << host->id;
    }
  };
  auto guest_side = [](TestClient* guest, std::string code) {
    guest->call("player_join_game", {"Guest", code, ""});
    for (int i = 0; i < CALLS; ++i) guest->call("relay", {"opponent_tick", engine::Array{i}});
    guest->expect("your_relay_id");
    guest->expect("room_join_confirm");
    guest->expect("receive_room_chat_history");
    guest->expect("player_connected_relay");
    for (int i = 0; i < CALLS; ++i) {
      const Call call = guest->expect("opponent_tick");
      ASSERT_EQ(call.args, (engine::Array{engine::Variant(-i)})) << "guest of room " << code;
    }
  };
  std::vector<std::thread> threads;
  for (Room& room : rooms) {
    threads.emplace_back(host_side, room.host.get());
    threads.emplace_back(guest_side, room.guest.get(), room.code);
  }
  for (std::thread& thread : threads) thread.join();
  rooms.clear();
  lobby.reset();
  stop();
  engine::set_log_handler(previous);
  EXPECT_EQ(moves.load(), ROOMS);
}

// Whether the server ends a plain socket (one that never sent its upgrade) within the time.
bool ended_by_server(boost::asio::ip::tcp::socket& socket, std::chrono::milliseconds timeout) {
  boost::asio::io_context& ioc = static_cast<boost::asio::io_context&>(socket.get_executor().context());
  char byte = 0;
  bool ended = false;
  boost::asio::async_read(socket, boost::asio::buffer(&byte, 1),
                          [&](boost::system::error_code ec, std::size_t) { ended = bool(ec); });
  ioc.restart();
  ioc.run_for(timeout);
  return ended;
}

// The server stops while rooms relay on every thread: guests moved to their hosts' threads, frames
// queued and gathered for clients that read nothing (and so never answer the goodbye), calls still
// coming in, a socket that never sent its upgrade. Every connection ends, run() returns within the
// goodbye's time, and the server goes with nothing of any connection left on any thread.
TEST_F(RelayThreadsTest, StoppingWhileRoomsRelayOnEveryThreadEndsEveryConnection) {
  config.threads = 4;
  config.handshake_timeout = 400ms;
  constexpr int ROOMS = 8;
  constexpr int CALLS = 150;  // within the rate limit's burst
  struct Room {
    std::unique_ptr<TestClient> host, guest;
  };
  std::vector<Room> rooms(ROOMS);
  std::vector<std::string> codes;
  for (Room& room : rooms) {
    room.host = client();
    codes.push_back(host_room(*room.host, "Host"));
  }
  // Connected after the hosts, so that most guests start on other threads and move.
  std::unique_ptr<TestClient> lobby = client();
  for (int r = 0; r < ROOMS; ++r) {
    rooms[r].guest = client();
    join(*rooms[r].host, *rooms[r].guest, codes[r]);
  }
  boost::asio::io_context raw_ioc;
  boost::asio::ip::tcp::socket silent(raw_ioc);
  silent.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  lobby->sync();

  std::atomic<int> halfway{0};
  auto send = [&halfway](TestClient* self) {
    for (int i = 0; i < CALLS; ++i) {
      if (i == CALLS / 2) ++halfway;
      self->call("relay", {"opponent_tick", engine::Array{i}});
    }
  };
  std::vector<std::thread> senders;
  for (Room& room : rooms)
    for (TestClient* player : {room.host.get(), room.guest.get()}) senders.emplace_back(send, player);
  while (halfway.load() < 2 * ROOMS) std::this_thread::yield();
  const auto began = std::chrono::steady_clock::now();
  stop();
  const auto took = std::chrono::steady_clock::now() - began;
  for (std::thread& sender : senders) sender.join();

  EXPECT_LT(took, 4s);
  for (Room& room : rooms)
    for (TestClient* player : {room.host.get(), room.guest.get()}) EXPECT_TRUE(player->closed_by_server(2s));
  EXPECT_TRUE(lobby->closed_by_server(2s));
  EXPECT_TRUE(ended_by_server(silent, 2s));
}

// A server torn down without ever running lets go of its listening socket's waiting connections.
TEST(RelayShutdownTest, AServerThatNeverRanGoesWithTheSocketsWaitingToBeAccepted) {
  relay::RelayConfig config;
  config.address = "127.0.0.1";
  config.port = 0;
  config.threads = 4;
  auto server = std::make_unique<relay::RelayServer>(config);
  ASSERT_TRUE(server->listen());
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket waiting(ioc);
  waiting.connect({boost::asio::ip::make_address("127.0.0.1"), server->port()});
  server.reset();
  EXPECT_TRUE(ended_by_server(waiting, 2s));
}

}  // namespace
}  // namespace relay_test
