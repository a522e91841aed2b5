#pragma once
// The socket under a relay connection's WebSocket, gathering its writes: the small frames written
// while the ready handlers run are copied into one buffer and go out in one system call once those
// handlers have run, instead of one call each. A turn is a handful of small calls at once, and the
// system call (with the loopback or network stack behind it) was most of a relayed call's cost.
//
// Bounded: at most GATHER_BYTES wait in the buffer; a write that would go past it, and any write
// larger than it, waits until the buffer is on its way, so a slow reader's backlog stays with the
// connection (where it is counted) and not here. Larger writes go out from the caller's buffers.
// The WebSocket layer has one write in progress at a time; so has this.

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/saved_handler.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace relay {

class GatherStream {
 public:
  // On its context's own executor type: every operation copies the executor, and a type-erased
  // one costs a call through a table and more for each copy.
  using executor_type = boost::asio::io_context::executor_type;
  using socket_type = boost::asio::basic_stream_socket<boost::asio::ip::tcp, executor_type>;
  using next_layer_type = boost::beast::basic_stream<boost::asio::ip::tcp, executor_type>;
  using error_code = boost::system::error_code;

  static constexpr std::size_t GATHER_BYTES = 64u << 10;

  explicit GatherStream(socket_type socket)
      : state_(std::make_shared<State>(std::move(socket))) {}

  executor_type get_executor() { return state_->stream.get_executor(); }
  next_layer_type& next_layer() { return state_->stream; }
  // A held write's handler holds the connection that holds this stream: when the server is torn
  // down without running the handlers, that loop is cut here.
  void abandon() {
    state_->held.reset();
    state_->drained.reset();
  }

  // Nothing is waiting to be written or on its way to the socket.
  bool idle() const { return idle(*state_); }

  // Hands the socket, idle, to another context: its descriptor is taken out of this context's
  // reactor and put into `context`'s, whose thread serves it from then on. False when it could
  // not be moved; the caller drops the connection then.
  bool move_to(boost::asio::io_context& context, error_code& ec) {
    socket_type& socket = state_->stream.socket();
    const boost::asio::ip::tcp::endpoint local = socket.local_endpoint(ec);
    if (ec) return false;
    const socket_type::native_handle_type fd = socket.release(ec);
    if (ec) return false;
    socket_type moved(context.get_executor());
    moved.assign(local.protocol(), fd, ec);
    if (ec) {
      ::close(fd);
      return false;
    }
    state_ = std::make_shared<State>(std::move(moved));
    return true;
  }

  // Runs `then` once everything written has gone to the socket (or failed): the WebSocket layer
  // ends the socket's sending right after writing its close frame.
  template <class Handler>
  void when_flushed(Handler then) {
    if (idle(*state_)) return then();
    state_->drained.emplace(std::move(then));
  }

  // Whether `bytes` written now are gathered at once by write_some(): nothing held back before them
  // and room for them in the buffer.
  bool gathers(std::size_t bytes) const {
    const State& s = *state_;
    return !s.error && !s.held.has_value() && s.gathered.size() + bytes <= GATHER_BYTES;
  }

  // Synchronous writes, for what gathers() said fits: gathered whole, else refused whole (would
  // block), never in part. They spare a small frame the asynchronous operation and its handler.
  template <class ConstBuffers>
  std::size_t write_some(const ConstBuffers& buffers, error_code& ec) {
    const std::size_t bytes = boost::asio::buffer_size(buffers);
    ec = state_->error;
    if (!ec && !gathers(bytes)) ec = boost::asio::error::would_block;
    if (ec) return 0;
    append(*state_, buffers);
    post_flush(state_);
    return bytes;
  }
  template <class ConstBuffers>
  std::size_t write_some(const ConstBuffers& buffers) {
    error_code ec;
    const std::size_t bytes = write_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return bytes;
  }
  // The WebSocket layer's synchronous writes want a synchronous stream; reads are all asynchronous.
  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers, error_code& ec) {
    return state_->stream.socket().read_some(buffers, ec);
  }
  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers) {
    return state_->stream.socket().read_some(buffers);
  }

  template <class MutableBuffers, class Token>
  auto async_read_some(const MutableBuffers& buffers, Token&& token) {
    return state_->stream.async_read_some(buffers, std::forward<Token>(token));
  }

  template <class ConstBuffers, class Token>
  auto async_write_some(const ConstBuffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(error_code, std::size_t)>(
        [state = state_](auto handler, const ConstBuffers& b) { start_write(state, b, std::move(handler)); },
        token, buffers);
  }

 private:
  struct State {
    explicit State(socket_type socket) : stream(std::move(socket)) {}
    next_layer_type stream;
    std::vector<std::uint8_t> gathered;  // waiting for the next system call
    std::vector<std::uint8_t> in_flight;
    bool flush_posted = false;
    std::uint64_t appends = 0;  // writes gathered so far, to see whether more keep coming
    bool sending = false;
    error_code error;
    // The write held back, with its buffers (the caller's, valid until it completes).
    boost::beast::saved_handler held;
    std::vector<boost::asio::const_buffer> held_buffers;
    std::size_t held_bytes = 0;
    boost::beast::saved_handler drained;
  };

  static bool idle(const State& s) {
    return s.error || (!s.sending && !s.flush_posted && s.gathered.empty() && !s.held.has_value());
  }
  using StatePtr = std::shared_ptr<State>;

  template <class ConstBuffers, class Handler>
  static void start_write(const StatePtr& s, const ConstBuffers& buffers, Handler handler) {
    const std::size_t bytes = boost::asio::buffer_size(buffers);
    if (s->error) {
      boost::asio::post(s->stream.get_executor(),
                        boost::beast::bind_front_handler(std::move(handler), s->error, 0));
      return;
    }
    if (bytes <= GATHER_BYTES && s->gathered.size() + bytes <= GATHER_BYTES) {
      append(*s, buffers);
      post_flush(s);
      boost::asio::post(s->stream.get_executor(),
                        boost::beast::bind_front_handler(std::move(handler), error_code(), bytes));
      return;
    }
    s->held_buffers.clear();
    for (boost::asio::const_buffer b : boost::beast::buffers_range_ref(buffers)) s->held_buffers.push_back(b);
    s->held_bytes = bytes;
    State* raw = s.get();
    s->held.emplace([raw, handler = std::move(handler)]() mutable {
      const std::size_t done = raw->error ? 0 : raw->held_bytes;
      handler(raw->error, done);
    });
    post_flush(s);
  }

  template <class ConstBuffers>
  static void append(State& s, const ConstBuffers& buffers) {
    for (boost::asio::const_buffer b : boost::beast::buffers_range_ref(buffers)) {
      const auto* p = static_cast<const std::uint8_t*>(b.data());
      s.gathered.insert(s.gathered.end(), p, p + b.size());
    }
    ++s.appends;
  }

  // After the handlers that are ready now, so that what they write goes out together. A message
  // that the WebSocket layer has read already comes a handler or two later: the flush waits for
  // those while writes keep coming, a few turns of the queue at most.
  static constexpr int FLUSH_WAITS = 4;

  static void post_flush(const StatePtr& s) {
    if (s->flush_posted || s->sending) return;
    s->flush_posted = true;
    wait_then_flush(s, s->appends, 0);
  }

  static void wait_then_flush(const StatePtr& s, std::uint64_t seen, int waits) {
    boost::asio::post(s->stream.get_executor(), [s, seen, waits] {
      if ((waits < 2 || s->appends != seen) && waits < FLUSH_WAITS && !s->held.has_value())
        return wait_then_flush(s, s->appends, waits + 1);
      s->flush_posted = false;
      flush(s);
    });
  }

  static void flush(const StatePtr& s) {
    if (s->sending) return;
    if (s->error) {
      release_held(s);
      if (s->drained.has_value()) s->drained.invoke();
      return;
    }
    if (!s->gathered.empty()) {
      s->sending = true;
      std::swap(s->gathered, s->in_flight);
      // A held write that fits now joins the next gathering; it is done as far as its caller knows.
      if (s->held.has_value() && s->held_bytes <= GATHER_BYTES) {
        append(*s, s->held_buffers);
        release_held(s);
      }
      boost::asio::async_write(s->stream, boost::asio::buffer(s->in_flight), [s](error_code ec, std::size_t) {
        s->sending = false;
        s->in_flight.clear();
        if (s->in_flight.capacity() > 2 * GATHER_BYTES) s->in_flight.shrink_to_fit();
        if (ec) s->error = ec;
        flush(s);
      });
      return;
    }
    if (!s->held.has_value()) {
      if (s->drained.has_value() && idle(*s)) s->drained.invoke();
      return;
    }
    // A large write goes out from its own buffers; its caller is told once the socket has it.
    s->sending = true;
    boost::asio::async_write(s->stream, s->held_buffers, [s](error_code ec, std::size_t) {
      s->sending = false;
      if (ec) s->error = ec;
      release_held(s);
      flush(s);
    });
  }

  static void release_held(const StatePtr& s) {
    if (!s->held.has_value()) return;
    s->held_buffers.clear();
    s->held.invoke();
  }

  StatePtr state_;
};

// The WebSocket layer's close ends the socket underneath.
inline void teardown(boost::beast::role_type role, GatherStream& stream, boost::system::error_code& ec) {
  boost::beast::websocket::teardown(role, stream.next_layer().socket(), ec);
}

template <class TeardownHandler>
void async_teardown(boost::beast::role_type role, GatherStream& stream, TeardownHandler&& handler) {
  stream.when_flushed([role, &socket = stream.next_layer().socket(),
                       handler = std::forward<TeardownHandler>(handler)]() mutable {
    boost::beast::websocket::async_teardown(role, socket, std::move(handler));
  });
}

}  // namespace relay
