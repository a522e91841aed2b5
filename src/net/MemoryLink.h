#pragma once
// Two links joined in memory: a host and a guest that connect on their first polls. For tests of the
// session without sockets; drop() plays a peer that vanishes.

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "net/Link.h"

namespace net {

class MemoryLink : public Link {
 public:
  // The host (id 1) and a guest with guest_id, not yet connected.
  static std::pair<std::unique_ptr<MemoryLink>, std::unique_ptr<MemoryLink>> make_pair(
      std::int64_t guest_id = 2);
  ~MemoryLink() override;

  std::int64_t local_id() const override { return id_; }
  bool is_server() const override { return id_ == HOST_ID; }
  void send(const engine::Bytes& packet) override;
  void poll() override;
  void close() override;
  // The peer hears this side disconnect, as if the process had died.
  void drop();

 private:
  struct Shared;
  struct Event {
    enum class Kind { Connected, Disconnected, Packet } kind;
    engine::Bytes packet;
  };
  MemoryLink(std::shared_ptr<Shared> shared, std::int64_t id) : shared_(std::move(shared)), id_(id) {}
  MemoryLink* other() const;
  void push(Event event) { inbox_.push_back(std::move(event)); }

  std::shared_ptr<Shared> shared_;
  std::int64_t id_;
  std::deque<Event> inbox_;
  bool announced_ = false;
  bool closed_ = false;
};

}  // namespace net
