#pragma once
// One side's turn clock: a countdown with a length (its wait time), a remaining time, a paused flag
// and a stopped state. It runs only when the owner advances it, so tests and the catch-up against
// wall time move it exactly.
//
// start(length) makes a positive length the new wait time and runs from the wait time; pausing keeps
// the remaining time; a stopped clock reads 0. Running out stops the clock and reports it once.

namespace app {

class TurnClock {
 public:
  double wait_time = 30.0;
  bool paused = false;

  void start(double length = 0.0);
  void stop();
  bool stopped() const { return stopped_; }
  double time_left() const { return stopped_ ? 0.0 : remaining_; }
  // Moves a running clock on by seconds; true when it ran out in this step.
  bool advance(double seconds);

 private:
  double remaining_ = 0.0;
  bool stopped_ = true;
};

}  // namespace app
