#include "engine/Log.h"

#include <iostream>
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

void write_stderr(const LogLine& line) { std::cerr << line.text() << '\n'; }

}  // namespace

std::string LogLine::text() const {
  if (subsystem.empty()) return message;
  return subsystem + ": " + message;
}

void log(LogLevel level, std::string_view subsystem, std::string_view message) {
  LogLine line{level, std::string(subsystem), std::string(message)};
  LogHandler handler;
  {
    std::lock_guard lock(log_mutex());
    handler = current_handler();
  }
  if (handler) {
    handler(line);
  } else {
    write_stderr(line);
  }
}

LogHandler set_log_handler(LogHandler handler) {
  std::lock_guard lock(log_mutex());
  LogHandler previous = std::move(current_handler());
  current_handler() = std::move(handler);
  return previous;
}

LogCapture::LogCapture() {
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
