#include "relay/RelayServer.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/Log.h"
#include "relay/RelayHub.h"

namespace relay {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr std::string_view LOG = "Relay";
constexpr std::string_view SUBPROTOCOL = "binary";

// Whether a Sec-WebSocket-Protocol list offers the relay's subprotocol.
bool offers_subprotocol(std::string_view list) {
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item == SUBPROTOCOL) return true;
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return false;
}

}  // namespace

class Connection;

struct RelayServer::Impl {
  explicit Impl(RelayConfig c);

  void accept();
  void begin_shutdown();
  void send(std::int64_t id, engine::Bytes frame);

  RelayConfig config;
  // Declared before the io_context: handlers that the context destroys still hold connections, whose
  // destructors take themselves out of this table.
  std::unordered_map<Connection*, std::weak_ptr<Connection>> all;
  std::map<std::int64_t, std::weak_ptr<Connection>> open;
  asio::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  asio::steady_timer deadline{ioc};
  RelayHub hub;
  bool stopping = false;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(RelayServer::Impl& server, tcp::socket socket)
      : server_(server), ws_(std::move(socket)), timer_(ws_.get_executor()) {}
  ~Connection() {
    server_.all.erase(this);
    if (server_.stopping && server_.all.empty()) server_.deadline.cancel();
  }

  void start() {
    server_.all[this] = weak_from_this();
    beast::get_lowest_layer(ws_).expires_after(server_.config.handshake_timeout);
    http::async_read(ws_.next_layer(), buffer_, request_,
                     [self = shared_from_this()](error_code ec, std::size_t) { self->on_request(ec); });
  }

  void send(const std::shared_ptr<const engine::Bytes>& frame) {
    if (!open_ || closing_) return;
    if (queued_ + frame->size() > server_.config.max_send_buffer_bytes) {
      engine::log_info(LOG, "client " + std::to_string(id_) + " reads too slowly; dropped");
      // The hub is in the middle of a call here: the client leaves its room after that call, never
      // inside it. Nothing more is queued meanwhile.
      closing_ = true;
      asio::post(ws_.get_executor(), [self = shared_from_this()] { self->drop(); });
      return;
    }
    queued_ += frame->size();
    queue_.push_back(frame);
    if (!writing_) write();
  }

  // Says goodbye: the client leaves its room now; the close frame follows what is queued.
  void close(websocket::close_code code) {
    if (!open_ || closing_) return;
    closing_ = true;
    close_code_ = code;
    gone();
    timer_.expires_after(server_.config.handshake_timeout);
    timer_.async_wait([self = shared_from_this()](error_code ec) {
      if (!ec) self->drop();
    });
    if (!writing_) finish_close();
  }

  // Closes the socket at once; every pending operation ends with an error.
  void drop() {
    gone();
    error_code ignored;
    timer_.cancel();
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  bool is_open() const { return open_; }

 private:
  void on_request(error_code ec) {
    if (ec || server_.stopping) return drop();
    if (!websocket::is_upgrade(request_) ||
        !offers_subprotocol(std::string_view(request_[http::field::sec_websocket_protocol].data(),
                                             request_[http::field::sec_websocket_protocol].size()))) {
      engine::log_info(LOG, "refused a connection that does not speak \"binary\"");
      return drop();
    }
    beast::get_lowest_layer(ws_).expires_never();
    const RelayConfig& c = server_.config;
    websocket::stream_base::timeout timeout{c.handshake_timeout, c.ping_timeout, true};
    ws_.set_option(timeout);
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
      response.set(http::field::sec_websocket_protocol, std::string(SUBPROTOCOL));
      response.set(http::field::server, "stillframe-relay");
    }));
    ws_.read_message_max(c.max_message_bytes);
    ws_.binary(true);
    ws_.async_accept(request_, [self = shared_from_this()](error_code ec) { self->on_accept(ec); });
  }

  void on_accept(error_code ec) {
    if (ec || server_.stopping) return drop();
    open_ = true;
    id_ = server_.hub.connect();
    server_.open[id_] = weak_from_this();
    tokens_ = server_.config.rate_burst;
    refilled_ = std::chrono::steady_clock::now();
    engine::log_info(LOG, "client " + std::to_string(id_) + " connected");
    arm_idle();
    read();
  }

  void arm_idle() {
    if (closing_) return;
    timer_.expires_after(server_.config.idle_timeout);
    timer_.async_wait([self = shared_from_this()](error_code ec) {
      if (ec) return;
      engine::log_info(LOG, "client " + std::to_string(self->id_) + " was idle too long");
      self->close(websocket::close_code::going_away);
    });
  }

  void read() {
    buffer_.clear();
    ws_.async_read(buffer_, [self = shared_from_this()](error_code ec, std::size_t) { self->on_read(ec); });
  }

  void on_read(error_code ec) {
    if (ec) {
      if (ec == websocket::error::message_too_big)
        engine::log_info(LOG, "client " + std::to_string(id_) + " sent an oversized message");
      return drop();
    }
    if (closing_) return read();
    if (!take_token()) {
      engine::log_info(LOG, "client " + std::to_string(id_) + " sent too many calls");
      return close(websocket::close_code::policy_error);
    }
    arm_idle();
    if (!ws_.got_binary()) {
      send(std::make_shared<const engine::Bytes>(encode_call("server_error", {"Bad message."})));
    } else {
      const auto data = buffer_.cdata();
      server_.hub.receive(id_, {static_cast<const std::uint8_t*>(data.data()), data.size()});
    }
    read();
  }

  bool take_token() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - refilled_).count();
    refilled_ = now;
    tokens_ = std::min(server_.config.rate_burst, tokens_ + seconds * server_.config.rate_per_second);
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
  }

  void write() {
    writing_ = true;
    ws_.async_write(asio::buffer(*queue_.front()),
                    [self = shared_from_this()](error_code ec, std::size_t) { self->on_write(ec); });
  }

  void on_write(error_code ec) {
    writing_ = false;
    if (ec) return drop();
    queued_ -= queue_.front()->size();
    queue_.pop_front();
    if (!queue_.empty()) return write();
    if (closing_) finish_close();
  }

  void finish_close() {
    ws_.async_close(close_code_, [self = shared_from_this()](error_code) { self->drop(); });
  }

  // The client is out of the rooms and of the server's table; happens once.
  void gone() {
    if (gone_ || id_ == 0) return;
    gone_ = true;
    server_.open.erase(id_);
    server_.hub.disconnect(id_);
    engine::log_info(LOG, "client " + std::to_string(id_) + " disconnected");
  }

  RelayServer::Impl& server_;
  websocket::stream<beast::tcp_stream> ws_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  std::deque<std::shared_ptr<const engine::Bytes>> queue_;
  std::size_t queued_ = 0;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool gone_ = false;
  websocket::close_code close_code_ = websocket::close_code::normal;
  std::int64_t id_ = 0;
  double tokens_ = 0;
  std::chrono::steady_clock::time_point refilled_;
};

RelayServer::Impl::Impl(RelayConfig c)
    : config(std::move(c)),
      hub(config, [this](std::int64_t id, engine::Bytes frame) { send(id, std::move(frame)); }) {}

void RelayServer::Impl::send(std::int64_t id, engine::Bytes frame) {
  auto it = open.find(id);
  if (it == open.end()) return;
  if (std::shared_ptr<Connection> connection = it->second.lock())
    connection->send(std::make_shared<const engine::Bytes>(std::move(frame)));
}

void RelayServer::Impl::accept() {
  acceptor.async_accept([this](error_code ec, tcp::socket socket) {
    if (ec || stopping) return;
    if (all.size() >= config.max_connections) {
      engine::log_info(LOG, "connection refused: the server is full");
      error_code ignored;
      socket.close(ignored);
    } else {
      // Turns are small calls that want to go at once.
      error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<Connection>(*this, std::move(socket))->start();
    }
    accept();
  });
}

void RelayServer::Impl::begin_shutdown() {
  if (stopping) return;
  stopping = true;
  engine::log_info(LOG, "shutting down");
  error_code ignored;
  acceptor.close(ignored);
  // Copies: closing changes the tables.
  std::vector<std::shared_ptr<Connection>> connections;
  for (auto& [raw, weak] : all)
    if (auto c = weak.lock()) connections.push_back(std::move(c));
  for (auto& c : connections) {
    if (c->is_open())
      c->close(websocket::close_code::going_away);
    else
      c->drop();
  }
  // Clients that never answer the goodbye are cut off after the handshake time.
  deadline.expires_after(config.handshake_timeout);
  deadline.async_wait([this](error_code ec) {
    if (!ec) ioc.stop();
  });
  if (all.empty()) deadline.cancel();
}

RelayServer::RelayServer(RelayConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

RelayServer::~RelayServer() = default;

bool RelayServer::listen() {
  error_code ec;
  const asio::ip::address address = asio::ip::make_address(impl_->config.address, ec);
  if (ec) {
    engine::log_error(LOG, "bad address " + impl_->config.address);
    return false;
  }
  const tcp::endpoint endpoint(address, impl_->config.port);
  tcp::acceptor& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    engine::log_error(LOG,
                      "cannot listen on port " + std::to_string(impl_->config.port) + ": " + ec.message());
    return false;
  }
  engine::log_info(LOG, "listening on port " + std::to_string(port()));
  impl_->accept();
  return true;
}

unsigned short RelayServer::port() const {
  error_code ec;
  const tcp::endpoint endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void RelayServer::run() {
  impl_->ioc.run();
  engine::log_info(LOG, "stopped");
}

void RelayServer::stop() {
  asio::post(impl_->ioc, [impl = impl_.get()] { impl->begin_shutdown(); });
}

}  // namespace relay
