#pragma once
// The adapter's backend that talks to the stand-in store service over loopback. Every call is one
// request and its answer; the events that waited on the service come with the per-frame pump. A lost
// link is logged once, and from then on every call falls back.

#include <map>
#include <memory>
#include <string>

#include "engine/Expected.h"
#include "store/StoreBackend.h"

namespace store {

// "127.0.0.1:P" or "localhost:P"; anything else is refused, since the service listens on loopback only.
engine::Expected<int> parse_store_address(const std::string& address);

class StandInBackend : public StoreBackend {
 public:
  static constexpr int ANSWER_TIMEOUT_MS = 5000;

  static engine::Expected<std::unique_ptr<StandInBackend>> connect(int port, const std::string& user);
  ~StandInBackend() override;

  std::string name() const override { return "stand-in store"; }
  bool has_method(std::string_view method) const override;
  const MethodInfo* method_info(std::string_view method) const override;
  std::optional<engine::Variant> call(std::string_view method, const engine::Array& args) override;
  std::vector<StoreEvent> take_events() override;

  bool connected() const { return fd_ >= 0; }

 private:
  explicit StandInBackend(int fd) : fd_(fd) {}
  engine::Expected<engine::Variant> request(std::string_view op, const engine::Array& args);
  void lose(const std::string& why);

  int fd_ = -1;
  std::map<std::string, MethodInfo, std::less<>> methods_;
};

}  // namespace store
