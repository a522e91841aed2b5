#pragma once
// A stillframe-sim peer in the background for the game's window tests: its stdout is collected as it
// comes; its process id is the shell's, which execs the peer. Needs STILLFRAME_SIM_BINARY.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "engine/Files.h"
#include "tools/MatchCommandTestSupport.h"

namespace app::test {

class HeadlessPeer {
 public:
  HeadlessPeer(const tools::test::ScratchFolder& folder, const std::string& args)
      : err_file_((folder.path() / "stderr.txt").string()) {
    const std::string command = "echo $$; exec " + std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                                (folder.path() / "user").string() + "' " + args + " 2>'" + err_file_ + "'";
    pipe_ = ::popen(command.c_str(), "r");
    if (!pipe_) return;
    // Plain reads: they return what has come, where a buffered read would wait for a full buffer.
    reader_ = std::thread([this] {
      char buf[4096];
      for (ssize_t n; (n = ::read(::fileno(pipe_), buf, sizeof buf)) > 0;) {
        const std::lock_guard<std::mutex> lock(mutex_);
        out_.append(buf, static_cast<std::size_t>(n));
      }
    });
    const std::string first = wait_for("^([0-9]+)\n");
    if (first != "(none)") pid_ = static_cast<pid_t>(std::atol(first.c_str()));
  }
  ~HeadlessPeer() {
    if (pid_ > 0 && running_) ::kill(pid_, SIGKILL);
    finish();
  }
  // Stdout after the process id's line.
  std::string out() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t line = out_.find('\n');
    return pid_ > 0 && line != std::string::npos ? out_.substr(line + 1) : out_;
  }
  // The first stdout line matching the pattern, waited for; its first group.
  std::string wait_for(const std::string& pattern,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      std::smatch found;
      const std::string text = out();
      if (std::regex_search(text, found, std::regex(pattern))) return found.size() > 1 ? found[1].str() : "";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return "(none)";
  }
  void signal(int number) {
    if (pid_ > 0 && running_) ::kill(pid_, number);
  }
  // Waits for the end; the whole stdout.
  std::string finish() {
    if (!pipe_) return out();
    if (reader_.joinable()) reader_.join();
    ::pclose(pipe_);
    pipe_ = nullptr;
    running_ = false;
    return out();
  }
  std::string err() const { return engine::read_file(err_file_).value_or(""); }

 private:
  std::string err_file_;
  FILE* pipe_ = nullptr;
  pid_t pid_ = 0;
  bool running_ = true;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::string out_;
};

}  // namespace app::test
