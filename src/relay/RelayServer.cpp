#include "relay/RelayServer.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/defer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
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
// What one thread's context holds open on Linux: its epoll, its wake-up eventfd and its timerfd.
constexpr std::size_t DESCRIPTORS_PER_THREAD = 3;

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

// A lock held for a moment (a hub call, a count) that several threads take for every call: one
// that finds it taken spins a little before it sleeps, instead of sleeping and being woken (a
// system call on each side) almost every time.
class BriefMutex {
 public:
  BriefMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~BriefMutex() { pthread_mutex_destroy(&mutex_); }
  BriefMutex(const BriefMutex&) = delete;
  BriefMutex& operator=(const BriefMutex&) = delete;
  void lock() { pthread_mutex_lock(&mutex_); }
  void unlock() { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

// One thread for each core the process may run on (taskset and cgroups counted), when not set.
std::size_t resolve_threads(std::size_t asked) {
  if (asked > 0) return asked;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// A thread's context, whose handlers can be let go (destroyed unrun) before any context is
// destroyed: a handler queued on one holds connections whose sockets and timers are on others.
class ThreadContext : public asio::io_context {
 public:
  ThreadContext() : asio::io_context(1) {}
  // Destroys every handler and pending operation it holds; anything queued on it later waits
  // for the next call. Its objects stay usable for their destructors.
  void let_go() { shutdown(); }
};

// The context that this thread runs (its index), none for threads of others.
constexpr std::size_t NO_CONTEXT = static_cast<std::size_t>(-1);
thread_local std::size_t this_context = NO_CONTEXT;

}  // namespace

class Connection;

// Threads: a context a thread, each with its own sockets. A connection is served by one thread at a
// time, its home: accepted and upgraded on the first, then handed to a thread in turn, and to its
// room's thread (the host's) when it joins a room, so that a room's calls never leave one thread.
// The hub (rooms, names, lists) and the table of open clients are behind one mutex, taken for one
// call at a time; the send budget has its own. A connection's queue is shared between the hub's
// calls, which fill it from any thread, and its home, which writes it out. Locks are taken in this
// order only: hub, a connection's queue, budget.
struct RelayServer::Impl {
  explicit Impl(RelayConfig c);
  // Every connection is let go before any context goes: see ~Impl.
  ~Impl();

  void accept();
  void accept_failed(const error_code& ec);
  void begin_shutdown();
  // Once every thread has ended: runs what is still queued (posted to a context after its thread
  // ran out of work) until nothing is left to run anywhere. This thread.
  void run_dry();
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
  // The thread a new connection goes to: each in turn.
  std::size_t next_home();

  RelayConfig config;
  std::size_t threads = resolve_threads(config.threads);
  std::size_t connection_cap = 0;  // below the descriptor limit; set by listen()
  BriefMutex budget_mutex;
  SendBudget budget{config.max_queued_bytes};
  // Declared before the io_context: handlers that the context destroys still hold connections, whose
  // destructors take themselves out of this table.
  std::mutex all_mutex;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> all;
  BriefMutex hub_mutex;
  std::unordered_map<std::int64_t, std::weak_ptr<Connection>> open;  // the hub's lock
  // A context a thread, each run by that thread alone. Every connection's WebSocket keeps a timer
  // and a registration of the first, where it was accepted, and its socket and own timer are on
  // its home: no context may go while a connection is left (~Impl).
  std::vector<std::unique_ptr<ThreadContext>> contexts = [this] {
    std::vector<std::unique_ptr<ThreadContext>> made;
    for (std::size_t i = 0; i < threads; ++i) made.push_back(std::make_unique<ThreadContext>());
    return made;
  }();
  // The threads without a connection keep running until the server stops.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep_running;
  // The acceptor's and the server's own timers' thread: the first.
  asio::io_context::executor_type own = contexts.front()->get_executor();
  tcp::acceptor acceptor{own};
  asio::steady_timer deadline{own};
  asio::steady_timer accept_retry{own};
  asio::steady_timer trim{own};
  RelayHub hub;  // the hub's lock
  // Where the client whose call the hub is making must move: its new room's thread.
  std::size_t move_to = NO_CONTEXT;  // the hub's lock
  std::atomic<std::size_t> homes_given{0};
  std::atomic<bool> alive{true};
  std::atomic<bool> stopping{false};
  std::atomic<bool> trim_pending{false};
  bool accept_failing = false;  // own thread
};

// A client whose backlog grew past this leaves memory worth handing back when it goes; so does a
// read buffer that a large message grew past it. (A wave of slow readers dropped by the budget may
// each have had well under a MiB queued.)
constexpr std::size_t TRIM_AFTER_BYTES = 64u << 10;
// Written in one go into the socket's gathered buffer: up to the WebSocket layer's write buffer, which
// it sends as one frame (it splits larger messages), whose header takes at most this.
constexpr std::size_t WRITE_AT_ONCE_BYTES = 4096;
constexpr std::size_t MAX_FRAME_HEADER_BYTES = 14;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(RelayServer::Impl& server, GatherStream::socket_type socket, std::size_t home)
      : server_(server), home_(home), ws_(std::move(socket)), timer_(ws_.get_executor()) {}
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

  // From the accepting thread, which is the connection's first home.
  void start() {
    {
      std::lock_guard lock(server_.all_mutex);
      server_.all[this] = weak_from_this();
    }
    asio::post(ws_.get_executor(), [self = shared_from_this()] { self->read_request(); });
  }

  // The thread that serves the connection now. Any thread.
  std::size_t home() const { return home_.load(std::memory_order_acquire); }

  // From the hub's calls, on any thread (the hub's lock held). True when the connection's home
  // must be woken to write, which the caller does once the lock is let go.
  bool send(engine::Bytes frame) {
    bool too_slow = false;
    bool self_dropped = false;
    bool wake = false;
    std::vector<std::int64_t> victims;
    {
      std::lock_guard lock(queue_mutex_);
      // Once the server is going, nothing new is queued: the rooms that close as their members are
      // let go would tell the others "closed by" a host who did not close them.
      if (closing_ || server_.stopping) return false;
      if (queued_ + frame.size() > server_.config.max_send_buffer_bytes) {
        too_slow = true;
      } else {
        {
          std::lock_guard budget_lock(server_.budget_mutex);
          victims = server_.budget.add(id_, frame.size());
        }
        self_dropped = std::find(victims.begin(), victims.end(), id_) != victims.end();
        if (!self_dropped) {
          queued_ += frame.size();
          peak_queued_ = std::max(peak_queued_, queued_);
          queue_.push_back(std::move(frame));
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

  // Starts writing what the hub's calls queued, at home. Deferred: the thread that made the call
  // goes on to it itself once its handler is done, which within a room is the home.
  // Takes the caller's hold on the connection rather than a new one.
  static void wake(std::shared_ptr<Connection> connection) {
    go_home<true>(std::move(connection), &Connection::write);
  }

  // The hub is in the middle of a call when this is decided: the client leaves its room after that
  // call, never inside it. Nothing more is queued meanwhile, and what was is let go at once. Any
  // thread.
  void drop_later() {
    if (closing_.exchange(true)) return;
    release_queue();
    at_home(&Connection::drop);
  }

  // Says goodbye: the client leaves its room now; the close frame follows what is queued. At home.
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

  // Closes the socket at once; every pending operation ends with an error. At home.
  void drop() {
    closing_ = true;
    dropped_ = true;
    gone();
    release_queue();
    error_code ignored;
    timer_.cancel();
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  // Says goodbye for the server's shutdown, from another thread.
  void shut_down() { at_home(&Connection::say_goodbye); }
  // Cuts off, from another thread, a client that did not answer the goodbye.
  void cut_off() { at_home(&Connection::drop); }

  void abandon() { ws_.next_layer().abandon(); }

 private:
  // Runs `f` at home, from any thread; a call that arrives at a home the connection has left
  // follows it. Deferred, the calling thread runs it after its current handler.
  template <bool Deferred = false>
  void at_home(void (Connection::*f)()) {
    go_home<Deferred>(shared_from_this(), f);
  }
  template <bool Deferred>
  static void go_home(std::shared_ptr<Connection> self, void (Connection::*f)()) {
    asio::io_context& context = *self->server_.contexts[self->home()];
    auto handler = [self = std::move(self), f]() mutable {
      if (this_context != self->home()) return go_home<false>(std::move(self), f);
      ((*self).*f)();
    };
    if constexpr (Deferred)
      asio::defer(context, std::move(handler));
    else
      asio::post(context, std::move(handler));
  }

  void say_goodbye() {
    if (open_)
      close(websocket::close_code::going_away);
    else
      drop();
  }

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
    ws_.set_option(
        websocket::stream_base::timeout{c.handshake_timeout, websocket::stream_base::none(), false});
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      heard_ = std::chrono::steady_clock::now();
      // A ping or pong costs a token as a call does, or a flood of them would all be answered. The
      // close waits for this frame's handling to end (it is posted).
      if (kind == websocket::frame_type::close || closing_ || flooded_ || take_token()) return;
      flooded_ = true;
      engine::log_info(LOG, "client " + std::to_string(id_) + " sent too many calls");
      at_home(&Connection::close_flooded);
    });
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
    // From here on the WebSocket layer keeps no time of its own (the close has the connection's
    // wait): its timer stays on the first thread when the connection moves.
    ws_.set_option(websocket::stream_base::timeout{websocket::stream_base::none(),
                                                   websocket::stream_base::none(), false});
    server_.with_hub([&] {
      id_ = server_.hub.connect();
      hub_entry_ = server_.hub.handle(id_);
      server_.open[id_] = weak_from_this();
    });
    tokens_ = server_.config.rate_burst;
    refilled_ = std::chrono::steady_clock::now();
    last_call_ = refilled_;
    heard_ = refilled_;
    engine::log_info(LOG, "client " + std::to_string(id_) + " connected");
    const std::size_t home = server_.next_home();
    if (home != this->home()) return move_to(home, false);
    watch();
    read();
  }

  // ---- Moving to another thread ----
  // Between two reads, when the socket is idle: nothing being written (the writer parks at the
  // next frame), no ping out, nothing gathered. The frames the hub queues meanwhile wait in the
  // queue; what the WebSocket layer has read ahead stays with it. A socket that stays busy (a
  // client that reads slowly) stays where it is.
  static constexpr int MOVE_ROUNDS = 64;

  void move_to(std::size_t target, bool to_room) {
    {
      std::lock_guard lock(queue_mutex_);
      moving_ = true;
      if (!write_scheduled_) {
        write_scheduled_ = true;
        writer_parked_ = true;
      }
    }
    timer_.cancel();
    try_move(target, to_room, 0);
  }

  void try_move(std::size_t target, bool to_room, int round) {
    if (dropped_ || closing_) return stay();
    bool parked = false;
    {
      std::lock_guard lock(queue_mutex_);
      parked = writer_parked_;
    }
    if (!parked || pinging_ || !ws_.next_layer().idle()) {
      if (round >= MOVE_ROUNDS) return stay();
      asio::post(ws_.get_executor(), [self = shared_from_this(), target, to_room, round] {
        self->try_move(target, to_room, round + 1);
      });
      return;
    }
    asio::io_context& context = *server_.contexts[target];
    error_code ec;
    if (!ws_.next_layer().move_to(context, ec)) {
      engine::log_error(
          LOG, "client " + std::to_string(id_) + " could not move to another thread: " + ec.message());
      return drop();
    }
    timer_ = asio::steady_timer(context);
    // Nothing of the connection is touched here after this: calls for it go to the new home.
    home_.store(target, std::memory_order_release);
    if (to_room) engine::log_info(LOG, "client " + std::to_string(id_) + " moved to its room's thread");
    asio::post(context, [self = shared_from_this()] { self->arrived(); });
  }

  // At the new home, or at the old one when the connection could not move.
  void arrived() {
    if (!dropped_) {
      if (!closing_) watch();
      read();
    }
    unpark();
  }
  void stay() { arrived(); }

  void unpark() {
    bool parked = false;
    {
      std::lock_guard lock(queue_mutex_);
      moving_ = false;
      parked = std::exchange(writer_parked_, false);
    }
    if (parked) write();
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
      pinging_ = true;
      ws_.async_ping({}, [self = shared_from_this()](error_code) { self->pinging_ = false; });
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
      const std::span<const std::uint8_t> frame(static_cast<const std::uint8_t*>(data.data()), data.size());
      // The frame's own work (a relayed call's scan and copy) before the lock, which then is held
      // only for the rooms.
      RelayHub::AsSent as_sent = server_.hub.as_sent(frame);
      std::size_t room_home = NO_CONTEXT;
      server_.with_hub([&] {
        // The entry goes only in gone(), here at home, after which no call is read.
        if (!gone_) server_.hub.receive(hub_entry_, frame, as_sent);
        room_home = std::exchange(server_.move_to, NO_CONTEXT);
      });
      // Joined a room served by another thread: the rest of this client's calls are made there.
      if (room_home != NO_CONTEXT && room_home != home() && !closing_) return move_to(room_home, true);
    }
    read();
  }

  void close_flooded() { close(websocket::close_code::policy_error); }

  bool take_token() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - refilled_).count();
    refilled_ = now;
    tokens_ = std::min(server_.config.rate_burst, tokens_ + seconds * server_.config.rate_per_second);
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
  }

  // Writes the queue out; when it is empty, the next send wakes the home again. A frame that the
  // socket's gathered buffer takes at once is written here, without an asynchronous operation and
  // its handler; a larger one, or one that finds the buffer full, goes the asynchronous way and
  // this goes on once it is written.
  void write() {
    for (;;) {
      engine::Bytes frame;
      bool any = false;
      {
        std::lock_guard lock(queue_mutex_);
        if (moving_) {
          // Goes on at the new home; write_scheduled_ stays, so nobody else starts writing.
          writer_parked_ = true;
          return;
        }
        if (queue_.empty()) {
          write_scheduled_ = false;
        } else {
          frame = std::move(queue_.front());
          queue_.pop_front();
          in_flight_ = frame.size();
          any = true;
        }
      }
      if (!any) {
        if (closing_ && open_ && !dropped_) finish_close();
        return;
      }
      const asio::const_buffer bytes = asio::buffer(frame);
      if (frame.size() > WRITE_AT_ONCE_BYTES ||
          !ws_.next_layer().gathers(frame.size() + MAX_FRAME_HEADER_BYTES)) {
        // The frame is kept by the handler: the socket reads from it until the write ends.
        ws_.async_write(bytes, [self = shared_from_this(), frame = std::move(frame)](error_code ec, std::size_t) {
          self->on_write(ec);
        });
        return;
      }
      error_code ec;
      ws_.write(bytes, ec);
      if (!written(ec)) return drop();
    }
  }

  void on_write(error_code ec) {
    if (!written(ec)) return drop();
    write();
  }

  // The frame in flight is written (or failed): out of the queue's and the budget's count.
  bool written(error_code ec) {
    std::lock_guard lock(queue_mutex_);
    queued_ -= std::min(queued_, in_flight_);
    if (!ec) {
      std::lock_guard budget_lock(server_.budget_mutex);
      server_.budget.written(id_, in_flight_);
    }
    in_flight_ = 0;
    if (ec) write_scheduled_ = false;
    return !ec;
  }

  void finish_close() {
    if (close_sent_) return;
    close_sent_ = true;
    ws_.async_close(close_code_, [self = shared_from_this()](error_code) { self->drop(); });
  }

  // What waits to be written is dropped with the client, but for the frame being written, which its
  // write handler holds until the write ends. Any thread.
  void release_queue() {
    std::deque<engine::Bytes> released;
    std::lock_guard lock(queue_mutex_);
    {
      std::lock_guard budget_lock(server_.budget_mutex);
      server_.budget.forget(id_);
    }
    released.swap(queue_);
    queued_ = in_flight_;
  }

  // The client is out of the rooms and of the server's table; happens once. At home.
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
  std::atomic<std::size_t> home_;
  // The home's own.
  websocket::stream<GatherStream> ws_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  bool open_ = false;
  bool gone_ = false;
  bool dropped_ = false;  // the socket is closed
  bool close_sent_ = false;
  bool pinging_ = false;  // a ping on its way out
  bool flooded_ = false;  // its control frames emptied the bucket; the close is on its way
  websocket::close_code close_code_ = websocket::close_code::normal;
  std::int64_t id_ = 0;  // set before the hub knows the client, never changed after
  RelayHub::Handle hub_entry_;  // the hub's lock; valid until gone()
  double tokens_ = 0;
  std::chrono::steady_clock::time_point refilled_;
  std::chrono::steady_clock::time_point last_call_;
  std::chrono::steady_clock::time_point heard_;       // the last message or control frame
  std::chrono::steady_clock::time_point pinged_for_;  // the silence last pinged, by its start
  // Shared with the hub's calls: once set, nothing more is queued.
  std::atomic<bool> closing_{false};
  // The queue's lock.
  std::mutex queue_mutex_;
  std::deque<engine::Bytes> queue_;
  std::size_t queued_ = 0;     // in the queue and being written
  std::size_t in_flight_ = 0;  // being written
  std::size_t peak_queued_ = 0;
  bool write_scheduled_ = false;  // the home writes until the queue is empty
  bool moving_ = false;           // the writer parks at the next frame
  bool writer_parked_ = false;    // and has: the connection's move starts it again
};

RelayServer::Impl::Impl(RelayConfig c)
    : config(std::move(c)),
      hub(config, [this](std::int64_t id, engine::Bytes frame) { send(id, std::move(frame)); }) {
  // A guest or spectator moves to the thread of the room's host once the call is done.
  hub.on_joined([this](std::int64_t, std::int64_t host) {
    auto it = open.find(host);
    if (it == open.end()) return;
    if (std::shared_ptr<Connection> connection = it->second.lock()) move_to = connection->home();
  });
  for (auto& context : contexts) keep_running.push_back(asio::make_work_guard(*context));
}

std::size_t RelayServer::Impl::next_home() { return homes_given.fetch_add(1) % threads; }

namespace {
// The connections that the current hub call queued frames for and whose homes must be woken.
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
  // Waking another thread is a system call: outside the lock.
  std::vector<std::shared_ptr<Connection>>& woken = to_wake();
  for (std::shared_ptr<Connection>& connection : woken) Connection::wake(std::move(connection));
  woken.clear();
}

void RelayServer::Impl::send(std::int64_t id, engine::Bytes frame) {
  auto it = open.find(id);
  if (it == open.end()) return;
  if (std::shared_ptr<Connection> connection = it->second.lock())
    if (connection->send(std::move(frame)))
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
  // Upgraded on the first thread, then handed on (Connection::on_accept).
  acceptor.async_accept(own, [this](error_code ec, GatherStream::socket_type socket) {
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
      std::make_shared<Connection>(*this, std::move(socket), 0)->start();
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
  // Clients that never answer the goodbye are cut off after the handshake time; once every one is
  // gone, the threads run out of work and end.
  deadline.expires_after(config.handshake_timeout);
  deadline.async_wait([this](error_code ec) {
    if (!ec) {
      // Copies again: a connection whose last holder this is goes outside the table's lock, which
      // its destructor takes.
      std::vector<std::shared_ptr<Connection>> late;
      {
        std::lock_guard lock(all_mutex);
        for (auto& [raw, weak] : all)
          if (auto c = weak.lock()) late.push_back(std::move(c));
      }
      for (auto& c : late) c->cut_off();
    }
    for (auto& guard : keep_running) guard.reset();
  });
  connections.clear();
  std::lock_guard lock(all_mutex);
  if (all.empty()) deadline.cancel();
}

void RelayServer::Impl::run_dry() {
  for (std::size_t ran = 1; ran > 0;) {
    ran = 0;
    for (std::size_t i = 0; i < contexts.size(); ++i) {
      this_context = i;
      contexts[i]->restart();
      ran += contexts[i]->poll();
    }
    this_context = NO_CONTEXT;
  }
}

// No thread runs a context any more (run() has returned, or never ran). What the contexts still
// hold (waits that never ended, handlers never run) is let go on every context before any is
// destroyed, so that each connection goes while the contexts of its socket and timers are there.
RelayServer::Impl::~Impl() {
  alive = false;
  std::vector<std::shared_ptr<Connection>> left;
  {
    std::lock_guard lock(all_mutex);
    for (auto& [raw, weak] : all)
      if (auto c = weak.lock()) left.push_back(std::move(c));
  }
  // A held write's handler holds its connection: that loop is cut first.
  for (auto& c : left) c->abandon();
  left.clear();
  keep_running.clear();
  // Letting go of one context's handlers ends connections whose sockets are on others, and their
  // cancelled operations are queued there: a second round lets those go too.
  for (int round = 0; round < 2; ++round)
    for (auto& context : contexts) context->let_go();
  std::lock_guard lock(all_mutex);
  if (!all.empty())
    engine::log_error(LOG, std::to_string(all.size()) + " connections outlived the server's shutdown");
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
    const std::size_t own = impl_->config.reserved_descriptors + DESCRIPTORS_PER_THREAD * impl_->threads;
    const std::size_t reserved = std::min(own, descriptors / 2);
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
  auto serve = [this](std::size_t i) {
    this_context = i;
    impl_->contexts[i]->run();
    this_context = NO_CONTEXT;
  };
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < impl_->threads; ++i) others.emplace_back(serve, i);
  serve(0);
  for (std::thread& thread : others) thread.join();
  impl_->run_dry();
  engine::log_info(LOG, "stopped");
}

void RelayServer::stop() {
  asio::post(impl_->own, [impl = impl_.get()] { impl->begin_shutdown(); });
}

}  // namespace relay
