/*
 * Runs a real relay server for the tests and talks to it over loopback WebSockets. A TestClient
 * drives its own io_context only while it reads, so each wait ends with a frame, an error or the
 * deadline; next decodes what read returns, and expect, skip_to and sync build on next. Once
 * ended_ is set, no further read touches the socket. The RelayTest helpers consume the server's
 * notices in the order they come, so a test's next read starts right after them.
 */
#include "relay/RelayTestSupport.h"

#include <boost/asio/connect.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

#include "engine/MsgPack.h"
#include "relay/RelayHub.h"

namespace relay_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

unsigned short free_port() {
  asio::io_context ioc;
  // Port 0 lets the system choose a free port. The acceptor closes on return, which frees it for
  // the caller's server.
  asio::ip::tcp::acceptor probe(ioc, {asio::ip::make_address("127.0.0.1"), 0});
  return probe.local_endpoint().port();
}

TestClient::TestClient(unsigned short port, const std::string& subprotocol) {
  boost::system::error_code ec;
  ws_.next_layer().connect({asio::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return;
  // Set before the handshake, which builds the request it changes. The name is captured by value
  // because the stream keeps the decorator.
  ws_.set_option(websocket::stream_base::decorator([subprotocol](websocket::request_type& request) {
    if (!subprotocol.empty()) request.set(beast::http::field::sec_websocket_protocol, subprotocol);
  }));
  ws_.handshake("127.0.0.1", "/", ec);
  if (ec) return;
  ws_.binary(true);
  // 64u << 20 is 67,108,864 bytes; a larger message ends the read with an error.
  ws_.read_message_max(64u << 20);
  connected_ = true;
}

void TestClient::call(const std::string& method, const engine::Array& args) {
  send_raw(relay::encode_call(method, args));
}

void TestClient::send_raw(const engine::Bytes& bytes, bool binary) {
  boost::system::error_code ec;
  ws_.binary(binary);
  // A failed write is not reported here, so a test may go on sending while the server stops; the
  // end shows in the reads.
  ws_.write(asio::buffer(bytes), ec);
  ws_.binary(true);
}

void TestClient::ping() {
  boost::system::error_code ec;
  ws_.ping({}, ec);
}

std::optional<engine::Bytes> TestClient::read(std::chrono::milliseconds timeout) {
  if (ended_) return std::nullopt;
  buffer_.clear();
  bool done = false;
  boost::system::error_code result;
  ws_.async_read(buffer_, [&](boost::system::error_code ec, std::size_t) {
    result = ec;
    done = true;
  });
  // A context that ran out of work stays stopped, and run_for would return at once without this.
  ioc_.restart();
  ioc_.run_for(timeout);
  if (!done) {
    // The stream cannot be read again after a cancelled read: the client is finished. Closed, not
    // cancelled: a cancel lands between the read's own steps (while it answers a ping) and the read
    // then goes on for as long as the server pings.
    boost::system::error_code ignored;
    ws_.next_layer().close(ignored);
    // Runs the aborted read's handler to its end now, while the locals it refers to still exist.
    ioc_.restart();
    ioc_.run();
    ended_ = true;
    return std::nullopt;
  }
  if (result) {
    ended_ = true;
    return std::nullopt;
  }
  const auto data = buffer_.cdata();
  const auto* begin = static_cast<const std::uint8_t*>(data.data());
  // Copied out, because the next read clears buffer_.
  return engine::Bytes(begin, begin + data.size());
}

std::optional<Call> TestClient::next(std::chrono::milliseconds timeout) {
  std::optional<engine::Bytes> bytes = read(timeout);
  if (!bytes) return std::nullopt;
  engine::DecodeResult decoded = engine::decode_msgpack(*bytes);
  // A call is an array of exactly a string and an array. The size is checked before the elements
  // are indexed.
  if (!decoded || !decoded->is_array() || decoded->as_array().size() != 2 ||
      !decoded->as_array()[0].is_string() || !decoded->as_array()[1].is_array()) {
    ADD_FAILURE() << "the server sent something that is not a call";
    return std::nullopt;
  }
  return Call{decoded->as_array()[0].as_string(), decoded->as_array()[1].as_array(), *bytes};
}

// Takes one call and skips none: a different one is recorded as a failure but still used up and
// returned.
Call TestClient::expect(const std::string& method, std::chrono::milliseconds timeout) {
  std::optional<Call> call = next(timeout);
  if (!call) {
    ADD_FAILURE() << "expected " << method << ", got nothing";
    return {};
  }
  if (call->method != method) ADD_FAILURE() << "expected " << method << ", got " << call->method;
  if (call->method == "your_relay_id" && !call->args.empty() && call->args[0].is_int())
    id = call->args[0].as_int();
  return *call;
}

bool TestClient::closed_by_server(std::chrono::milliseconds timeout) {
  // One deadline for the whole wait: with 5s, a frame that arrives after 2s leaves 3s for the
  // rest. The read is done here because read() gives the same empty result for a timeout and an
  // ended connection.
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!ended_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    bool done = false;
    boost::system::error_code result;
    buffer_.clear();
    ws_.async_read(buffer_, [&](boost::system::error_code ec, std::size_t) {
      result = ec;
      done = true;
    });
    ioc_.restart();
    ioc_.run_for(left);
    if (!done) {
      boost::system::error_code ignored;
      ws_.next_layer().close(ignored);
      ioc_.restart();
      ioc_.run();
      ended_ = true;
      return false;
    }
    if (result) ended_ = true;
  }
  return true;
}

Call TestClient::skip_to(const std::string& method, std::chrono::milliseconds timeout) {
  // The timeout applies to each call anew, not to the whole search.
  for (std::optional<Call> call = next(timeout); call; call = next(timeout))
    if (call->method == method) return *call;
  ADD_FAILURE() << "the connection ended before " << method;
  return {};
}

// Fails when an earlier call is still unread, so it also proves that nothing else was sent.
void TestClient::sync() {
  call("fetch_player_count");
  expect("receive_player_count");
}

void TestClient::drop() {
  boost::system::error_code ignored;
  ws_.next_layer().close(ignored);
  ended_ = true;
}

void RelayTest::start() {
  if (server) return;
  server = std::make_unique<relay::RelayServer>(config);
  // Listening comes first: the config asks for port 0, and the real port is known only afterwards.
  ASSERT_TRUE(server->listen());
  port = server->port();
  thread = std::thread([this] { server->run(); });
}

void RelayTest::stop() {
  if (!server) return;
  server->stop();
  // The thread is still inside server->run(), so it must finish before the server is destroyed. A
  // test may call stop itself; TearDown's call then returns at the top.
  thread.join();
  server.reset();
}

std::unique_ptr<TestClient> RelayTest::client() {
  start();
  auto c = std::make_unique<TestClient>(port);
  EXPECT_TRUE(c->connected());
  return c;
}

std::string RelayTest::host_room(TestClient& host, const std::string& name, const std::string& color,
                                 bool is_public) {
  host.call("create_match", {name, is_public, "Room of " + name, color, true});
  host.expect("your_relay_id");
  const Call id = host.expect("receive_match_id");
  // An answer of the wrong shape gives an empty code, which a test can check.
  return id.args.empty() || !id.args[0].is_string() ? "" : id.args[0].as_string();
}

void RelayTest::join(TestClient& host, TestClient& guest, const std::string& code, const std::string& name,
                     const std::string& color) {
  guest.call("player_join_game", {name, code, color});
  guest.expect("your_relay_id");
  guest.expect("room_join_confirm");
  guest.expect("receive_room_chat_history");
  guest.expect("player_connected_relay");
  host.expect("player_connected_relay");
}

void RelayTest::spectate(TestClient& host, TestClient& guest, TestClient& spectator, const std::string& code,
                         const std::string& name) {
  spectator.call("request_spectate", {name, code, ""});
  spectator.expect("receive_room_chat_history");
  const Call to_host = host.expect("spectate_request");
  guest.expect("spectate_request");
  // A spectator is sent no your_relay_id here, so its id comes from the request the host receives.
  if (!to_host.args.empty() && to_host.args[0].is_int()) spectator.id = to_host.args[0].as_int();
}

}  // namespace relay_test
