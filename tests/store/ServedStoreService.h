#pragma once
// The stand-in store service on a free loopback port, served on a thread of its own until stop() or
// the end of its life.

#include <thread>

#include "engine/Expected.h"
#include "store/StoreService.h"

namespace store::testing {

class ServedStoreService {
 public:
  ServedStoreService() = default;
  ServedStoreService(const ServedStoreService&) = delete;
  ServedStoreService& operator=(const ServedStoreService&) = delete;
  ~ServedStoreService() { stop(); }

  // Listens on a free port and serves it: the port, or why not.
  engine::Expected<int> start() {
    engine::Expected<int> port = service_.listen(0);
    if (port) thread_ = std::thread([this] { service_.run(); });
    return port;
  }
  // Returns once the service's loop has ended.
  void stop() {
    service_.stop();
    if (thread_.joinable()) thread_.join();
  }
  // Set it up before start().
  StoreService& service() { return service_; }

 private:
  StoreService service_;
  std::thread thread_;
};

}  // namespace store::testing
