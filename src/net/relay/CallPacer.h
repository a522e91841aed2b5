#pragma once
// Paces the calls a client sends to the relay server. The server gives each connection a bucket of
// calls and closes it on the first call that finds the bucket empty; a client that plays as fast as
// it can (the headless peers) would be dropped. The pacer keeps its own bucket a little inside the
// server's, sends what it allows at once and holds the rest, in order, until service() finds the
// bucket refilled.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

#include "engine/Variant.h"

namespace net {

class CallPacer {
 public:
  using Clock = std::chrono::steady_clock;
  using Out = std::function<void(const engine::Bytes& call)>;

  // Inside the server's defaults (200 and 100 a second), so that a late poll or a message that
  // arrives bunched with others still finds a token there.
  static constexpr double BURST = 180.0;
  static constexpr double PER_SECOND = 90.0;

  explicit CallPacer(Out out, double burst = BURST, double per_second = PER_SECOND);

  // A full bucket from `now` (the connection has just opened); nothing waits.
  void start(Clock::time_point now);
  // Sends the call now if nothing waits and the bucket has a token; otherwise it waits its turn.
  void send(engine::Bytes call, Clock::time_point now);
  // Sends the waiting calls the bucket has refilled for.
  void service(Clock::time_point now);
  // Forgets the waiting calls: the connection has gone.
  void clear() { waiting_.clear(); }
  std::size_t waiting() const { return waiting_.size(); }

 private:
  void refill(Clock::time_point now);

  Out out_;
  double burst_, per_second_;
  double tokens_;
  Clock::time_point refilled_{};
  std::deque<engine::Bytes> waiting_;
};

}  // namespace net
