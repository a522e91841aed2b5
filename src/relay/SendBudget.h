#pragma once
// The bytes queued for all clients, against one budget. When new bytes for a client would go past
// it, the clients with the most queued (those that read slowest) are named for dropping, the largest
// first, until the new bytes fit; the one the bytes are for may be among them. Every frame queued and
// written passes here, while the budget is seldom spent: the largest are looked for only then.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace relay {

class SendBudget {
 public:
  explicit SendBudget(std::size_t limit) : limit_(limit) {}

  // Queues `bytes` for `id`, or names who must go for them to fit. The named clients are already out
  // of the budget; when `id` is named, its bytes were not queued.
  std::vector<std::int64_t> add(std::int64_t id, std::size_t bytes);
  // Bytes of `id` written out.
  void written(std::int64_t id, std::size_t bytes);
  // The client is gone; whatever it had queued is no longer counted.
  void forget(std::int64_t id);

  std::size_t total() const { return total_; }
  std::size_t queued(std::int64_t id) const;

 private:
  void set(std::int64_t id, std::size_t bytes);

  std::size_t limit_;
  std::size_t total_ = 0;
  // Clients that have had bytes queued, until they are forgotten: a client whose queue runs empty
  // keeps its entry, so that a turn's frames do not each make and free one.
  std::unordered_map<std::int64_t, std::size_t> by_client_;
};

}  // namespace relay
