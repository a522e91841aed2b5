// stillframe-relay --port PORT: the relay server. Logs to stdout; SIGTERM or SIGINT shut it down.

#include <malloc.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "engine/Log.h"
#include "engine/LogWrite.h"
#include "relay/RelayServer.h"

namespace {

constexpr std::string_view USAGE =
    "usage: stillframe-relay [--port PORT] [--address ADDRESS] [--threads N]\n"
    "  --threads N  threads that run the sockets (default: one a core the process may use)\n";

bool parse_port(const std::string& text, unsigned short& port) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long value = std::stoul(text);
  if (value == 0 || value > 65535) return false;
  port = static_cast<unsigned short>(value);
  return true;
}

bool parse_threads(const std::string& text, std::size_t& threads) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long value = std::stoul(text);
  if (value == 0 || value > 256) return false;
  threads = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  relay::RelayConfig config;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << USAGE;
      return 0;
    }
    if (arg == "--port" && i + 1 < argc) {
      if (!parse_port(argv[++i], config.port)) {
        std::cerr << "stillframe-relay: bad port " << argv[i] << "\n" << USAGE;
        return 2;
      }
    } else if (arg == "--threads" && i + 1 < argc) {
      if (!parse_threads(argv[++i], config.threads)) {
        std::cerr << "stillframe-relay: bad thread count " << argv[i] << " (1 to 256)\n" << USAGE;
        return 2;
      }
    } else if (arg == "--address" && i + 1 < argc) {
      config.address = argv[++i];
    } else {
      std::cerr << "stillframe-relay: unknown argument " << arg << "\n" << USAGE;
      return 2;
    }
  }
  engine::set_log_handler([](const engine::LogLine& line) { engine::write_log_line(stdout, line); });
  // Large frames (a match's data, a replay) get pages of their own that go back to the system when
  // they are freed. Left to itself the allocator raises this bar after the first large frees and
  // keeps a slow-reader wave's backlogs in its heap for good.
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
  // The threads share a few heaps: each heap keeps a little of what a wave of slow readers left,
  // and with one heap a thread the server stayed well above its level once they had gone.
  mallopt(M_ARENA_MAX, 4);

  // The signals are taken by one thread that waits for them, so the server's thread never runs a
  // handler in the middle of its work.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  relay::RelayServer server(config);
  if (!server.listen()) return 1;
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.stop();
  });
  server.run();
  waiter.join();
  return 0;
}
