#pragma once
// The event loop turned until something holds, for tests that drive the repository client in-process.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace repository {

inline bool wait_until(const std::function<bool()>& done, int ms = 15000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Lets late answers arrive (or show that none comes).
inline void settle(int ms = 300) {
  wait_until([] { return false; }, ms);
}

}  // namespace repository
