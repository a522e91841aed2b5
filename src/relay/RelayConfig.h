#pragma once
// The relay server's limits. Every one is settable so that tests can run the time-outs and caps in
// milliseconds; the defaults are what `stillframe-relay` runs with.

#include <chrono>
#include <cstddef>
#include <string>

namespace relay {

struct RelayConfig {
  // Where the server listens; port 0 lets the system choose.
  std::string address = "0.0.0.0";
  unsigned short port = 52451;
  // Threads that run the sockets; 0 is one for each core the process may run on.
  std::size_t threads = 0;

  // Largest WebSocket message a client may send; a bigger one closes its connection.
  std::size_t max_message_bytes = 1u << 20;
  // Bytes queued for one client that it has not read yet; past this the slow reader is dropped.
  std::size_t max_send_buffer_bytes = 4u << 20;
  // Bytes queued for all clients together; reaching it drops the clients with the most queued (the
  // slowest readers) until the new bytes fit.
  std::size_t max_queued_bytes = 256u << 20;
  // Also kept below the process's descriptor limit, less `reserved_descriptors` for the server itself.
  std::size_t max_connections = 20000;
  std::size_t reserved_descriptors = 32;
  // After an accept fails for want of descriptors or memory, the next one waits this long.
  std::chrono::milliseconds accept_backoff{100};
  std::size_t max_rooms = 5000;
  std::size_t max_spectators = 8;
  std::size_t chat_history_cap = 50;
  // Texts are cut to these many characters (code points).
  std::size_t max_name_chars = 32;
  std::size_t max_room_name_chars = 32;
  std::size_t max_chat_chars = 300;
  std::size_t max_version_chars = 64;

  // Time for the HTTP upgrade; a socket that has not finished it by then is closed.
  std::chrono::milliseconds handshake_timeout{5000};
  // A client that sends nothing, not even the answer to a ping, for this long is gone. The server
  // pings once half of it has passed in silence.
  std::chrono::milliseconds ping_timeout{30000};
  // A client that sends no call for this long is closed, even when it answers pings.
  std::chrono::milliseconds idle_timeout{std::chrono::minutes(10)};

  // Calls per connection: a bucket of `rate_burst` calls refilled at `rate_per_second`. A call that
  // finds the bucket empty closes the connection.
  // A turn costs each side a handful of calls; players never come near this, floods do at once.
  double rate_per_second = 100.0;
  double rate_burst = 200.0;
};

}  // namespace relay
