/*
 * Runs a WebSocket client as a chain of asynchronous steps: resolve, connect, handshake, then a
 * standing read, with writes taken from an outbox. Completion handlers run only while poll() or
 * close() drives the io_context, on the caller's thread, so the state needs no lock. The handlers
 * do not call the owner; they queue events, which poll() delivers once the io_context has nothing
 * ready. Whichever step fails first ends the socket and queues one closed event.
 */
#include "net/relay/BeastRelaySocket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <optional>

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

struct BeastRelaySocket::Impl {
  struct Event {
    enum class Kind { Opened, Closed, Message } kind;
    engine::Bytes message;
  };

  std::string host, port, path;
  std::chrono::milliseconds timeout;
  // Declared before the resolver and the stream, which are built on it and must be destroyed
  // before it.
  asio::io_context ioc{1};
  tcp::resolver resolver{ioc};
  websocket::stream<beast::tcp_stream> ws{ioc};
  beast::flat_buffer buffer;
  std::deque<engine::Bytes> outbox;
  std::deque<Event> events;
  bool open = false;
  bool writing = false;
  bool ended = false;  // closed reported or close() called

  // A failure usually breaks the pending read and the pending write together, and both land here.
  // The flag lets the first one report; closing the socket makes the other finish with an error
  // that is then ignored.
  void end() {
    if (ended) return;
    ended = true;
    open = false;
    events.push_back({Event::Kind::Closed, {}});
    error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
  }

  void start() {
    beast::get_lowest_layer(ws).expires_after(timeout);
    resolver.async_resolve(host, port, [this](error_code ec, tcp::resolver::results_type results) {
      if (ec) return end();
      beast::get_lowest_layer(ws).async_connect(results, [this](error_code ec, const tcp::endpoint&) {
        if (ec) return end();
        error_code ignored;
        beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
        ws.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
          request.set(beast::http::field::sec_websocket_protocol, "binary");
        }));
        ws.async_handshake(host + ":" + port, path, [this](error_code ec) {
          if (ec) return end();
          // The websocket stream keeps its own timers from here on. The deadline set in start()
          // has to be lifted, or it would cut an open connection once it passed.
          beast::get_lowest_layer(ws).expires_never();
          // The handshake limit is kept, but there is no idle limit, so a quiet connection stays
          // up.
          ws.set_option(websocket::stream_base::timeout{timeout, websocket::stream_base::none(), false});
          ws.binary(true);
          // 16u << 20 is 16,777,216 bytes; a longer message fails the read and so ends the socket.
          ws.read_message_max(16u << 20);
          open = true;
          events.push_back({Event::Kind::Opened, {}});
          read();
          if (!outbox.empty()) write();
        });
      });
    });
  }

  // Keeps one read pending at a time by starting the next from the handler. The buffer is emptied
  // first because async_read appends, and the message is copied out before the buffer is used
  // again.
  void read() {
    buffer.clear();
    ws.async_read(buffer, [this](error_code ec, std::size_t) {
      if (ec) return end();
      const auto data = buffer.cdata();
      const auto* begin = static_cast<const std::uint8_t*>(data.data());
      events.push_back({Event::Kind::Message, engine::Bytes(begin, begin + data.size())});
      read();
    });
  }

  // The stream allows one write at a time, so `writing` guards the chain. The message stays at the
  // front of the outbox until its write finishes, since asio::buffer only refers to its bytes;
  // push_back on a deque leaves that element in place.
  void write() {
    writing = true;
    ws.async_write(asio::buffer(outbox.front()), [this](error_code ec, std::size_t) {
      writing = false;
      if (ec) return end();
      outbox.pop_front();
      if (!outbox.empty()) write();
    });
  }
};

namespace {

// "ws://host:port/path" into its parts; the port defaults to 80 and the path to "/".
std::optional<std::tuple<std::string, std::string, std::string>> split_url(const std::string& url) {
  constexpr std::string_view SCHEME = "ws://";
  if (url.compare(0, SCHEME.size(), SCHEME) != 0) return std::nullopt;
  const std::string rest = url.substr(SCHEME.size());
  const std::size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  const std::size_t colon = authority.rfind(':');
  std::string host = authority.substr(0, colon), port = "80";
  if (colon != std::string::npos) {
    port = authority.substr(colon + 1);
    // The length and digit tests come first so that stoul cannot throw. "65536" passes them and is
    // refused by the range.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(port) == 0 || std::stoul(port) > 65535)
      return std::nullopt;
  }
  if (host.empty()) return std::nullopt;
  return std::make_tuple(host, port, path);
}

}  // namespace

std::unique_ptr<BeastRelaySocket> BeastRelaySocket::open(const std::string& url,
                                                         std::chrono::milliseconds timeout) {
  auto parts = split_url(url);
  if (!parts) return nullptr;
  auto impl = std::make_unique<Impl>();
  std::tie(impl->host, impl->port, impl->path) = *parts;
  impl->timeout = timeout;
  impl->start();
  return std::unique_ptr<BeastRelaySocket>(new BeastRelaySocket(std::move(impl)));
}

BeastRelaySocket::BeastRelaySocket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying the unique_ptr needs the complete Impl.
BeastRelaySocket::~BeastRelaySocket() = default;

void BeastRelaySocket::send(const engine::Bytes& message) {
  // Messages sent before the handshake completes or after the end are dropped, not kept for later.
  if (!impl_->open) return;
  impl_->outbox.push_back(message);
  if (!impl_->writing) impl_->write();
}

void BeastRelaySocket::poll() {
  impl_->ioc.poll();
  // Handlers may close the socket; what is left after that is dropped.
  while (!impl_->events.empty()) {
    // Moved out and popped before the callback runs, because the callback may call close(), which
    // clears the queue.
    Impl::Event event = std::move(impl_->events.front());
    impl_->events.pop_front();
    switch (event.kind) {
      case Impl::Event::Kind::Opened:
        if (events.opened) events.opened();
        break;
      case Impl::Event::Kind::Closed:
        impl_->events.clear();
        if (events.closed) events.closed();
        return;
      case Impl::Event::Kind::Message:
        if (events.message) events.message(event.message);
        break;
    }
  }
}

void BeastRelaySocket::close() {
  if (impl_->ended) return;
  // Set before the socket is closed, so the aborted operations that the last poll runs find it and
  // report no closed event: the owner hears nothing of a close it asked for.
  impl_->ended = true;
  impl_->open = false;
  impl_->events.clear();
  error_code ignored;
  beast::get_lowest_layer(impl_->ws).socket().close(ignored);
  impl_->ioc.poll();
}

}  // namespace net
