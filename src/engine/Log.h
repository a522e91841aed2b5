#pragma once
// One log sink for every diagnostic. Messages carry a subsystem prefix ("LanDiscovery: ...").
// By default lines go to stderr; tests install a capture to read them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string subsystem;
  std::string message;
  // "Subsystem: message", as printed.
  std::string text() const;
};

using LogHandler = std::function<void(const LogLine&)>;

// Writes one line through the current handler.
void log(LogLevel level, std::string_view subsystem, std::string_view message);
inline void log_info(std::string_view subsystem, std::string_view message) {
  log(LogLevel::Info, subsystem, message);
}
inline void log_warning(std::string_view subsystem, std::string_view message) {
  log(LogLevel::Warning, subsystem, message);
}
inline void log_error(std::string_view subsystem, std::string_view message) {
  log(LogLevel::Error, subsystem, message);
}

// Replaces the handler; returns the previous one. An empty handler restores stderr.
LogHandler set_log_handler(LogHandler handler);

// Collects every line while alive and restores the previous handler afterwards (for tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;

 private:
  std::vector<LogLine> lines_;
  LogHandler previous_;
};

}  // namespace engine
