/*
 * Sends log lines to one process-wide handler, or to stderr when none is set. The handler is
 * guarded by a mutex, and LogCapture swaps itself in through set_log_handler and puts the earlier
 * handler back when destroyed.
 */
#include "engine/Log.h"
#include "engine/LogWrite.h"

#include <mutex>

namespace engine {

namespace {

std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}

LogHandler& current_handler() {
  static LogHandler handler;
  return handler;
}

}  // namespace

void write_log_line(std::FILE* to, const LogLine& line) {
  const std::string text = line.text() + '\n';
  // One call under the stream's own lock: the whole line, whatever other threads write meanwhile.
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

std::string LogLine::text() const {
  if (subsystem.empty()) return message;
  return subsystem + ": " + message;
}

void log(LogLevel level, std::string_view subsystem, std::string_view message) {
  LogLine line{level, std::string(subsystem), std::string(message)};
  LogHandler handler;
  {
    std::lock_guard lock(log_mutex());
    // The handler is copied and called outside the lock, so it may itself log or replace the
    // handler without deadlock.
    handler = current_handler();
  }
  if (handler) {
    handler(line);
  } else {
    write_log_line(stderr, line);
  }
}

LogHandler set_log_handler(LogHandler handler) {
  std::lock_guard lock(log_mutex());
  LogHandler previous = std::move(current_handler());
  current_handler() = std::move(handler);
  return previous;
}

LogCapture::LogCapture() {
  // The handler holds this object's address, so captures must be destroyed in reverse order of
  // creation.
  previous_ = set_log_handler([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { set_log_handler(std::move(previous_)); }

bool LogCapture::contains(std::string_view fragment) const {
  for (const LogLine& line : lines_) {
    if (line.text().find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine
