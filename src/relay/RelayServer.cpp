#include "relay/RelayServer.h"

#include <malloc.h>
#include <sys/resource.h>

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
#include "relay/GatherStream.h"
#include "relay/RelayHub.h"
#include "relay/SendBudget.h"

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
  // The context's handlers, destroyed with it, still hold connections, which then touch only `all`.
  ~Impl();

  void accept();
  void accept_failed(const error_code& ec);
  void begin_shutdown();
  void send(std::int64_t id, engine::Bytes frame);
  // Drops a client from outside its own handlers: it leaves its room after the hub's current call.
  void drop_later(std::int64_t id);
  // Hands freed memory back to the system a moment after a client with a large backlog is gone.
  void trim_soon();

  RelayConfig config;
  std::size_t connection_cap = 0;  // below the descriptor limit; set by listen()
  SendBudget budget{config.max_queued_bytes};
  // Declared before the io_context: handlers that the context destroys still hold connections, whose
  // destructors take themselves out of this table.
  std::unordered_map<Connection*, std::weak_ptr<Connection>> all;
  std::map<std::int64_t, std::weak_ptr<Connection>> open;
  asio::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  asio::steady_timer deadline{ioc};
  asio::steady_timer accept_retry{ioc};
  asio::steady_timer trim{ioc};
  RelayHub hub;
  bool alive = true;
  bool stopping = false;
  bool accept_failing = false;
  bool trim_pending = false;
};

// A client whose backlog grew past this leaves memory worth handing back when it goes; so does a
// read buffer that a large message grew past it. (A wave of slow readers dropped by the budget may
// each have had well under a MiB queued.)
constexpr std::size_t TRIM_AFTER_BYTES = 64u << 10;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(RelayServer::Impl& server, tcp::socket socket)
      : server_(server), ws_(std::move(socket)), timer_(ws_.get_executor()) {}
  ~Connection() {
    server_.all.erase(this);
    if (!server_.alive) return;
    if (peak_queued_ >= TRIM_AFTER_BYTES) server_.trim_soon();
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
      return drop_later();
    }
    bool self_dropped = false;
    for (std::int64_t victim : server_.budget.add(id_, frame->size())) {
      engine::log_info(LOG, "client " + std::to_string(victim) +
                                " has the most queued with the server's send budget spent; dropped");
      if (victim == id_)
        self_dropped = true;
      else
        server_.drop_later(victim);
    }
    if (self_dropped) return drop_later();
    queued_ += frame->size();
    peak_queued_ = std::max(peak_queued_, queued_);
    queue_.push_back(frame);
    if (!writing_) write();
  }

  // The hub is in the middle of a call when this is decided: the client leaves its room after that
  // call, never inside it. Nothing more is queued meanwhile, and what was is let go at once.
  void drop_later() {
    if (closing_) return;
    closing_ = true;
    release_queue();
    asio::post(ws_.get_executor(), [self = shared_from_this()] { self->drop(); });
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
    release_queue();
    error_code ignored;
    timer_.cancel();
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  bool is_open() const { return open_; }
  void abandon() { ws_.next_layer().abandon(); }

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
    // The pings are the connection's own (watch()): the WebSocket layer's would re-arm a timer with
    // every message read.
    websocket::stream_base::timeout timeout{c.handshake_timeout, websocket::stream_base::none(), false};
    ws_.set_option(timeout);
    ws_.control_callback([this](websocket::frame_type, beast::string_view) { heard_ = std::chrono::steady_clock::now(); });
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
    last_call_ = refilled_;
    heard_ = refilled_;
    engine::log_info(LOG, "client " + std::to_string(id_) + " connected");
    watch();
    read();
  }

  // One wait for the connection's time-outs: a client silent for half the ping time is pinged,
  // one silent (not even answering) for all of it is dropped, and one that sends no call for the
  // idle time is closed. Messages and control frames only note their time; the wait, when it ends,
  // looks again from those instead of being re-armed by every message.
  void watch() {
    using std::chrono::steady_clock;
    const RelayConfig& c = server_.config;
    const steady_clock::time_point now = steady_clock::now();
    if (now - heard_ >= c.ping_timeout) {
      engine::log_info(LOG, "client " + std::to_string(id_) + " did not answer a ping");
      return drop();
    }
    if (now - last_call_ >= c.idle_timeout) {
      engine::log_info(LOG, "client " + std::to_string(id_) + " was idle too long");
      return close(websocket::close_code::going_away);
    }
    const bool pinged = pinged_for_ == heard_;
    if (!pinged && now - heard_ >= c.ping_timeout / 2) {
      pinged_for_ = heard_;
      ws_.async_ping({}, [self = shared_from_this()](error_code) {});
    }
    const steady_clock::time_point ping_due = heard_ + (pinged_for_ == heard_ ? c.ping_timeout : c.ping_timeout / 2);
    timer_.expires_at(std::min(ping_due, last_call_ + c.idle_timeout));
    timer_.async_wait([self = shared_from_this()](error_code ec) {
      if (!ec && !self->closing_) self->watch();
    });
  }

  void read() {
    buffer_.clear();
    // A large message's room is not kept for every later small one.
    if (buffer_.capacity() > TRIM_AFTER_BYTES) {
      buffer_.shrink_to_fit();
      server_.trim_soon();
    }
    ws_.async_read(buffer_, [self = shared_from_this()](error_code ec, std::size_t) { self->on_read(ec); });
  }

  void on_read(error_code ec) {
    if (ec) {
      if (ec == websocket::error::message_too_big)
        engine::log_info(LOG, "client " + std::to_string(id_) + " sent an oversized message");
      return drop();
    }
    heard_ = std::chrono::steady_clock::now();
    if (closing_) return read();
    if (!take_token()) {
      engine::log_info(LOG, "client " + std::to_string(id_) + " sent too many calls");
      return close(websocket::close_code::policy_error);
    }
    last_call_ = refilled_;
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
    server_.budget.written(id_, queue_.front()->size());
    queue_.pop_front();
    if (!queue_.empty()) return write();
    if (closing_) finish_close();
  }

  void finish_close() {
    ws_.async_close(close_code_, [self = shared_from_this()](error_code) { self->drop(); });
  }

  // What waits to be written is dropped with the client, but for the frame being written, which the
  // socket still reads from until its write ends.
  void release_queue() {
    server_.budget.forget(id_);
    if (queue_.empty()) return;
    std::shared_ptr<const engine::Bytes> in_flight = writing_ ? queue_.front() : nullptr;
    queue_.clear();
    queued_ = 0;
    if (in_flight) {
      queued_ = in_flight->size();
      queue_.push_back(std::move(in_flight));
    }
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
  websocket::stream<GatherStream> ws_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  std::deque<std::shared_ptr<const engine::Bytes>> queue_;
  std::size_t queued_ = 0;
  std::size_t peak_queued_ = 0;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool gone_ = false;
  websocket::close_code close_code_ = websocket::close_code::normal;
  std::int64_t id_ = 0;
  double tokens_ = 0;
  std::chrono::steady_clock::time_point refilled_;
  std::chrono::steady_clock::time_point last_call_;
  std::chrono::steady_clock::time_point heard_;       // the last message or control frame
  std::chrono::steady_clock::time_point pinged_for_;  // the silence last pinged, by its start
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

void RelayServer::Impl::drop_later(std::int64_t id) {
  auto it = open.find(id);
  if (it == open.end()) return;
  if (std::shared_ptr<Connection> connection = it->second.lock()) connection->drop_later();
}

void RelayServer::Impl::trim_soon() {
  if (trim_pending || stopping) return;
  trim_pending = true;
  // Once a second at most: a wave of slow readers leaving is handed back in one go.
  trim.expires_after(std::chrono::seconds(1));
  trim.async_wait([this](error_code ec) {
    trim_pending = false;
    if (!ec) malloc_trim(0);
  });
}

void RelayServer::Impl::accept_failed(const error_code& ec) {
  if (ec == asio::error::operation_aborted || stopping) return;
  // Out of descriptors (or memory) the connection stays queued in the kernel and the next accept
  // would fail at once: wait a little, for sockets to close, and try again. Said once a spell.
  if (!accept_failing)
    engine::log_error(LOG, "cannot accept connections: " + ec.message() + "; trying again every " +
                               std::to_string(config.accept_backoff.count()) + " ms");
  accept_failing = true;
  accept_retry.expires_after(config.accept_backoff);
  accept_retry.async_wait([this](error_code wait_ec) {
    if (!wait_ec && !stopping) accept();
  });
}

void RelayServer::Impl::accept() {
  acceptor.async_accept([this](error_code ec, tcp::socket socket) {
    if (stopping) return;
    if (ec) return accept_failed(ec);
    if (accept_failing) {
      accept_failing = false;
      engine::log_info(LOG, "accepting connections again");
    }
    if (all.size() >= connection_cap) {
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
  accept_retry.cancel();
  trim.cancel();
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

RelayServer::Impl::~Impl() {
  alive = false;
  std::vector<std::shared_ptr<Connection>> left;
  for (auto& [raw, weak] : all)
    if (auto c = weak.lock()) left.push_back(std::move(c));
  for (auto& c : left) c->abandon();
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
  // Every connection is a descriptor: the cap stays below what the process may open, with room for
  // the server's own, so that accepting never fails for want of one.
  std::size_t cap = impl_->config.max_connections;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const auto descriptors = static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t reserved = std::min(impl_->config.reserved_descriptors, descriptors / 2);
    cap = std::min(cap, descriptors - reserved);
    engine::log_info(LOG, "descriptor limit " + std::to_string(descriptors) + ": at most " +
                              std::to_string(cap) + " connections");
  }
  impl_->connection_cap = cap;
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
