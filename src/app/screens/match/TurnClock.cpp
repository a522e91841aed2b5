#include "app/screens/match/TurnClock.h"

namespace app {

void TurnClock::start(double length) {
  if (length > 0.0) wait_time = length;
  remaining_ = wait_time;
  stopped_ = false;
}

void TurnClock::stop() {
  stopped_ = true;
  remaining_ = 0.0;
}

bool TurnClock::advance(double seconds) {
  if (stopped_ || paused || seconds <= 0.0) return false;
  remaining_ -= seconds;
  if (remaining_ > 0.0) return false;
  // Left at zero: the handlers that re-arm a clock start it again themselves.
  stop();
  return true;
}

}  // namespace app
