#pragma once
// A real relay server on a system-chosen loopback port, run on its own thread, and a WebSocket client
// for the tests that reads with a deadline, so a missing answer fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/Json.h"
#include "engine/Variant.h"
#include "relay/RelayConfig.h"
#include "relay/RelayServer.h"

namespace engine {
// Failures print values as JSON.
inline void PrintTo(const Variant& v, std::ostream* os) { *os << to_json_text(v); }
inline void PrintTo(const Array& a, std::ostream* os) { *os << to_json_text(Variant(a)); }
}  // namespace engine

namespace relay_test {

using namespace std::chrono_literals;

struct Call {
  std::string method;
  engine::Array args;
  engine::Bytes bytes;  // the whole frame as it arrived
};

// A loopback port that was free a moment ago, for a server process that must be told its port.
unsigned short free_port();

class TestClient {
 public:
  // Connects and upgrades, offering `subprotocol` (none when empty).
  explicit TestClient(unsigned short port, const std::string& subprotocol = "binary");
  bool connected() const { return connected_; }
  std::int64_t id = 0;  // filled in by the helpers that see your_relay_id

  void call(const std::string& method, const engine::Array& args = {});
  void send_raw(const engine::Bytes& bytes, bool binary = true);
  // A WebSocket ping (the server's pong is read, and skipped, by later reads).
  void ping();
  // The next call from the server; empty when the connection ends or nothing comes in time.
  std::optional<Call> next(std::chrono::milliseconds timeout = 5s);
  // Reads calls until one named `method` comes; fails the test when another one comes first.
  Call expect(const std::string& method, std::chrono::milliseconds timeout = 5s);
  // Reads until the server ends the connection; false when it stays open past the timeout.
  bool closed_by_server(std::chrono::milliseconds timeout = 5s);
  // Skips calls until one named `method` comes; fails the test when the connection ends first.
  Call skip_to(const std::string& method, std::chrono::milliseconds timeout = 5s);
  // A round trip: everything this client sent before has been handled when it returns.
  void sync();
  // Closes the socket without a goodbye.
  void drop();

 private:
  std::optional<engine::Bytes> read(std::chrono::milliseconds timeout);

  boost::asio::io_context ioc_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_{ioc_};
  boost::beast::flat_buffer buffer_;
  bool connected_ = false;
  bool ended_ = false;
};

class RelayTest : public ::testing::Test {
 protected:
  // Tests change the config before the first client connects.
  relay::RelayConfig config = [] {
    relay::RelayConfig c;
    c.address = "127.0.0.1";
    c.port = 0;
    return c;
  }();

  void TearDown() override { stop(); }
  // Starts the server once (later calls do nothing).
  void start();
  void stop();
  std::unique_ptr<TestClient> client();
  // A connected host with its room: the room code.
  std::string host_room(TestClient& host, const std::string& name = "Host", const std::string& color = "",
                        bool is_public = true);
  // Joins the room and reads both sides' notices through player_connected_relay.
  void join(TestClient& host, TestClient& guest, const std::string& code, const std::string& name = "Guest",
            const std::string& color = "");
  // A spectator that has been announced to both players.
  void spectate(TestClient& host, TestClient& guest, TestClient& spectator, const std::string& code,
                const std::string& name);

  std::unique_ptr<relay::RelayServer> server;
  std::thread thread;
  unsigned short port = 0;
};

}  // namespace relay_test
