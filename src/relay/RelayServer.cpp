#include "relay/RelayServer.h"

#include <malloc.h>
#include <sys/resource.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/defer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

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

// One thread for each core the process may run on (taskset and cgroups counted), when not set.
std::size_t resolve_threads(std::size_t asked) {
  if (asked > 0) return asked;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

class Connection;

// Threads: every connection's reads, writes and frames run on its own strand; the hub (rooms, names,
// lists) and the table of open clients are behind one mutex, taken for one call at a time; the send
// budget has its own. A connection's queue is shared between the hub's calls, which fill it from any
// thread, and its strand, which writes it out. Locks are taken in this order only: hub, a
// connection's queue, budget.
struct RelayServer::Impl {
  explicit Impl(RelayConfig c);
  // The context's handlers, destroyed with it, still hold connections, which then touch only `all`.
  ~Impl();

  void accept();
  void accept_failed(const error_code& ec);
  void begin_shutdown();
  // Runs `f` with the hub's lock; the writes its calls queued are started once the lock is let go.
  template <class F>
  void with_hub(F&& f);
  // The hub's calls (its lock held).
  void send(std::int64_t id, engine::Bytes frame);
  // Drops a client from outside its own handlers: it leaves its room after the hub's current call.
  // The hub's lock held.
  void drop_later(std::int64_t id);
  // Hands freed memory back to the system a moment after a client with a large backlog is gone.
  void trim_soon();

  RelayConfig config;
  std::size_t threads = resolve_threads(config.threads);
  std::size_t connection_cap = 0;  // below the descriptor limit; set by listen()
  std::mutex budget_mutex;
  SendBudget budget{config.max_queued_bytes};
  // Declared before the io_context: handlers that the context destroys still hold connections, whose
  // destructors take themselves out of this table.
  std::mutex all_mutex;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> all;
  std::mutex hub_mutex;
  std::unordered_map<std::int64_t, std::weak_ptr<Connection>> open;  // the hub's lock
  asio::io_context ioc{static_cast<int>(threads)};
  // The acceptor's and the server's own timers' strand.
  asio::strand<asio::io_context::executor_type> own{ioc.get_executor()};
  tcp::acceptor acceptor{own};
  asio::steady_timer deadline{own};
  asio::steady_timer accept_retry{own};
  asio::steady_timer trim{own};
  RelayHub hub;  // the hub's lock
  std::atomic<bool> alive{true};
  std::atomic<bool> stopping{false};
  std::atomic<bool> trim_pending{false};
  bool accept_failing = false;  // own strand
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
    bool last = false;
    {
      std::lock_guard lock(server_.all_mutex);
      server_.all.erase(this);
      last = server_.all.empty();
    }
    if (!server_.alive) return;
    if (peak_queued_ >= TRIM_AFTER_BYTES) server_.trim_soon();
    if (server_.stopping && last) asio::post(server_.own, [impl = &server_] { impl->deadline.cancel(); });
  }

  // From the accepting strand: everything after this runs on the connection's own.
  void start() {
    {
      std::lock_guard lock(server_.all_mutex);
      server_.all[this] = weak_from_this();
    }
    asio::post(ws_.get_executor(), [self = shared_from_this()] { self->read_request(); });
  }

  // From the hub's calls, on any thread (the hub's lock held). True when the connection's strand
  // must be woken to write, which the caller does once the lock is let go.
  bool send(const std::shared_ptr<const engine::Bytes>& frame) {
    bool too_slow = false;
    bool self_dropped = false;
    bool wake = false;
    std::vector<std::int64_t> victims;
    {
      std::lock_guard lock(queue_mutex_);
      // Once the server is going, nothing new is queued: the rooms that close as their members are
      // let go would tell the others "closed by" a host who did not close them.
      if (closing_ || server_.stopping) return false;
      if (queued_ + frame->size() > server_.config.max_send_buffer_bytes) {
        too_slow = true;
      } else {
        {
          std::lock_guard budget_lock(server_.budget_mutex);
          victims = server_.budget.add(id_, frame->size());
        }
        self_dropped = std::find(victims.begin(), victims.end(), id_) != victims.end();
        if (!self_dropped) {
          queued_ += frame->size();
          peak_queued_ = std::max(peak_queued_, queued_);
          queue_.push_back(frame);
          wake = !write_scheduled_;
          write_scheduled_ = true;
        }
      }
    }
    if (too_slow) {
      engine::log_info(LOG, "client " + std::to_string(id_) + " reads too slowly; dropped");
      drop_later();
      return false;
    }
    for (std::int64_t victim : victims) {
      engine::log_info(LOG, "client " + std::to_string(victim) +
                                " has the most queued with the server's send budget spent; dropped");
      if (victim != id_) server_.drop_later(victim);
    }
    if (self_dropped) drop_later();
    return wake;
  }

  // Starts writing what the hub's calls queued, on the connection's strand. Deferred: the thread
  // that made the call goes on to it itself once its handler is done, instead of waking another
  // (a system call on each side).
  void wake() {
    asio::defer(ws_.get_executor(), [self = shared_from_this()] { self->write(); });
  }

  // The hub is in the middle of a call when this is decided: the client leaves its room after that
  // call, never inside it. Nothing more is queued meanwhile, and what was is let go at once. Any
  // thread.
  void drop_later() {
    if (closing_.exchange(true)) return;
    release_queue();
    asio::post(ws_.get_executor(), [self = shared_from_this()] { self->drop(); });
  }

  // Says goodbye: the client leaves its room now; the close frame follows what is queued. On the
  // connection's strand.
  void close(websocket::close_code code) {
    if (!open_ || dropped_ || closing_.exchange(true)) return;
    close_code_ = code;
    gone();
    timer_.expires_after(server_.config.handshake_timeout);
    timer_.async_wait([self = shared_from_this()](error_code ec) {
      if (!ec) self->drop();
    });
    bool writing = false;
    {
      std::lock_guard lock(queue_mutex_);
      writing = write_scheduled_;
    }
    if (!writing) finish_close();
  }

  // Closes the socket at once; every pending operation ends with an error. On the connection's
  // strand.
  void drop() {
    closing_ = true;
    dropped_ = true;
    gone();
    release_queue();
    error_code ignored;
    timer_.cancel();
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  // Says goodbye for the server's shutdown, from another strand.
  void shut_down() {
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
      if (self->open_)
        self->close(websocket::close_code::going_away);
      else
        self->drop();
    });
  }

  void abandon() { ws_.next_layer().abandon(); }

 private:
  void read_request() {
    beast::get_lowest_layer(ws_).expires_after(server_.config.handshake_timeout);
    http::async_read(ws_.next_layer(), buffer_, request_,
                     [self = shared_from_this()](error_code ec, std::size_t) { self->on_request(ec); });
  }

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
    ws_.control_callback(
        [this](websocket::frame_type, beast::string_view) { heard_ = std::chrono::steady_clock::now(); });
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
    server_.with_hub([&] {
      id_ = server_.hub.connect();
      server_.open[id_] = weak_from_this();
    });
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
    const steady_clock::time_point ping_due =
        heard_ + (pinged_for_ == heard_ ? c.ping_timeout : c.ping_timeout / 2);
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
      server_.with_hub([&] { server_.send(id_, encode_call("server_error", {"Bad message."})); });
    } else {
      const auto data = buffer_.cdata();
      server_.with_hub([&] {
        server_.hub.receive(id_, {static_cast<const std::uint8_t*>(data.data()), data.size()});
      });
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

  // Writes the queue's next frame; when it is empty, the next send wakes the strand again.
  void write() {
    std::shared_ptr<const engine::Bytes> frame;
    {
      std::lock_guard lock(queue_mutex_);
      if (queue_.empty()) {
        write_scheduled_ = false;
      } else {
        frame = std::move(queue_.front());
        queue_.pop_front();
        in_flight_ = frame->size();
      }
    }
    if (!frame) {
      if (closing_ && open_ && !dropped_) finish_close();
      return;
    }
    // The frame is kept by the handler: the socket reads from it until the write ends.
    ws_.async_write(asio::buffer(*frame),
                    [self = shared_from_this(), frame](error_code ec, std::size_t) { self->on_write(ec); });
  }

  void on_write(error_code ec) {
    {
      std::lock_guard lock(queue_mutex_);
      queued_ -= std::min(queued_, in_flight_);
      if (!ec) {
        std::lock_guard budget_lock(server_.budget_mutex);
        server_.budget.written(id_, in_flight_);
      }
      in_flight_ = 0;
      if (ec) write_scheduled_ = false;
    }
    if (ec) return drop();
    write();
  }

  void finish_close() {
    if (close_sent_) return;
    close_sent_ = true;
    ws_.async_close(close_code_, [self = shared_from_this()](error_code) { self->drop(); });
  }

  // What waits to be written is dropped with the client, but for the frame being written, which its
  // write handler holds until the write ends. Any thread.
  void release_queue() {
    std::deque<std::shared_ptr<const engine::Bytes>> released;
    std::lock_guard lock(queue_mutex_);
    {
      std::lock_guard budget_lock(server_.budget_mutex);
      server_.budget.forget(id_);
    }
    released.swap(queue_);
    queued_ = in_flight_;
  }

  // The client is out of the rooms and of the server's table; happens once. On the strand.
  void gone() {
    if (gone_ || id_ == 0) return;
    gone_ = true;
    server_.with_hub([&] {
      server_.open.erase(id_);
      server_.hub.disconnect(id_);
    });
    engine::log_info(LOG, "client " + std::to_string(id_) + " disconnected");
  }

  RelayServer::Impl& server_;
  // The strand's own.
  websocket::stream<GatherStream> ws_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  bool open_ = false;
  bool gone_ = false;
  bool dropped_ = false;  // the socket is closed
  bool close_sent_ = false;
  websocket::close_code close_code_ = websocket::close_code::normal;
  std::int64_t id_ = 0;  // set before the hub knows the client, never changed after
  double tokens_ = 0;
  std::chrono::steady_clock::time_point refilled_;
  std::chrono::steady_clock::time_point last_call_;
  std::chrono::steady_clock::time_point heard_;       // the last message or control frame
  std::chrono::steady_clock::time_point pinged_for_;  // the silence last pinged, by its start
  // Shared with the hub's calls: once set, nothing more is queued.
  std::atomic<bool> closing_{false};
  // The queue's lock.
  std::mutex queue_mutex_;
  std::deque<std::shared_ptr<const engine::Bytes>> queue_;
  std::size_t queued_ = 0;     // in the queue and being written
  std::size_t in_flight_ = 0;  // being written
  std::size_t peak_queued_ = 0;
  bool write_scheduled_ = false;  // the strand writes until the queue is empty
};

RelayServer::Impl::Impl(RelayConfig c)
    : config(std::move(c)),
      hub(config, [this](std::int64_t id, engine::Bytes frame) { send(id, std::move(frame)); }) {}

namespace {
// The connections that the current hub call queued frames for and whose strands must be woken.
std::vector<std::shared_ptr<Connection>>& to_wake() {
  thread_local std::vector<std::shared_ptr<Connection>> connections;
  return connections;
}
}  // namespace

template <class F>
void RelayServer::Impl::with_hub(F&& f) {
  {
    std::lock_guard lock(hub_mutex);
    f();
  }
  // Waking a strand may wake a thread, a system call: outside the lock.
  std::vector<std::shared_ptr<Connection>>& woken = to_wake();
  for (const std::shared_ptr<Connection>& connection : woken) connection->wake();
  woken.clear();
}

void RelayServer::Impl::send(std::int64_t id, engine::Bytes frame) {
  auto it = open.find(id);
  if (it == open.end()) return;
  if (std::shared_ptr<Connection> connection = it->second.lock())
    if (connection->send(std::make_shared<const engine::Bytes>(std::move(frame))))
      to_wake().push_back(std::move(connection));
}

void RelayServer::Impl::drop_later(std::int64_t id) {
  auto it = open.find(id);
  if (it == open.end()) return;
  if (std::shared_ptr<Connection> connection = it->second.lock()) connection->drop_later();
}

void RelayServer::Impl::trim_soon() {
  if (stopping || trim_pending.exchange(true)) return;
  asio::post(own, [this] {
    if (stopping) {
      trim_pending = false;
      return;
    }
    // Once a second at most: a wave of slow readers leaving is handed back in one go.
    trim.expires_after(std::chrono::seconds(1));
    trim.async_wait([this](error_code ec) {
      trim_pending = false;
      if (!ec) malloc_trim(0);
    });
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
  // Each connection's socket, timers and handlers on a strand of its own; with one thread, that
  // thread is every connection's strand, and the strand's own bookkeeping on every handler is saved.
  const asio::any_io_executor executor = threads == 1 ? asio::any_io_executor(ioc.get_executor())
                                                      : asio::any_io_executor(asio::make_strand(ioc));
  acceptor.async_accept(executor, [this](error_code ec, tcp::socket socket) {
    if (stopping) return;
    if (ec) return accept_failed(ec);
    if (accept_failing) {
      accept_failing = false;
      engine::log_info(LOG, "accepting connections again");
    }
    std::size_t connections = 0;
    {
      std::lock_guard lock(all_mutex);
      connections = all.size();
    }
    if (connections >= connection_cap) {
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
  {
    std::lock_guard lock(all_mutex);
    for (auto& [raw, weak] : all)
      if (auto c = weak.lock()) connections.push_back(std::move(c));
  }
  for (auto& c : connections) c->shut_down();
  // Clients that never answer the goodbye are cut off after the handshake time.
  deadline.expires_after(config.handshake_timeout);
  deadline.async_wait([this](error_code ec) {
    if (!ec) ioc.stop();
  });
  connections.clear();
  std::lock_guard lock(all_mutex);
  if (all.empty()) deadline.cancel();
}

RelayServer::Impl::~Impl() {
  alive = false;
  std::vector<std::shared_ptr<Connection>> left;
  {
    std::lock_guard lock(all_mutex);
    for (auto& [raw, weak] : all)
      if (auto c = weak.lock()) left.push_back(std::move(c));
  }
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
  engine::log_info(LOG, "listening on port " + std::to_string(port()) + " with " +
                            std::to_string(impl_->threads) + (impl_->threads == 1 ? " thread" : " threads"));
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
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < impl_->threads; ++i) others.emplace_back([this] { impl_->ioc.run(); });
  impl_->ioc.run();
  for (std::thread& thread : others) thread.join();
  engine::log_info(LOG, "stopped");
}

void RelayServer::stop() {
  asio::post(impl_->own, [impl = impl_.get()] { impl->begin_shutdown(); });
}

}  // namespace relay
