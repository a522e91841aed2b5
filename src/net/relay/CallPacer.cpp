#include "net/relay/CallPacer.h"

#include <algorithm>
#include <utility>

namespace net {

CallPacer::CallPacer(Out out, double burst, double per_second)
    : out_(std::move(out)), burst_(burst), per_second_(per_second), tokens_(burst) {}

void CallPacer::start(Clock::time_point now) {
  waiting_.clear();
  tokens_ = burst_;
  refilled_ = now;
}

void CallPacer::refill(Clock::time_point now) {
  if (now <= refilled_) return;
  const double seconds = std::chrono::duration<double>(now - refilled_).count();
  refilled_ = now;
  tokens_ = std::min(burst_, tokens_ + seconds * per_second_);
}

void CallPacer::send(engine::Bytes call, Clock::time_point now) {
  // Earlier calls go first, even when a token is there for this one.
  service(now);
  if (waiting_.empty() && tokens_ >= 1.0) {
    tokens_ -= 1.0;
    out_(call);
  } else {
    waiting_.push_back(std::move(call));
  }
}

void CallPacer::service(Clock::time_point now) {
  refill(now);
  while (!waiting_.empty() && tokens_ >= 1.0) {
    tokens_ -= 1.0;
    // Taken off first: out_ may send again (a socket's handler) or clear the queue.
    engine::Bytes call = std::move(waiting_.front());
    waiting_.pop_front();
    out_(call);
  }
}

}  // namespace net
