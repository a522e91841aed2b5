/*
 * Keeps a running total beside the per-client counts, so the check against the limit needs no walk
 * over the clients while the budget holds. Counts change through set(), which moves total_ by the
 * same amount; the two must stay in step.
 */
#include "relay/SendBudget.h"

#include <algorithm>
#include <utility>

namespace relay {

std::size_t SendBudget::queued(std::int64_t id) const {
  auto it = by_client_.find(id);
  return it == by_client_.end() ? 0 : it->second;
}

void SendBudget::set(std::int64_t id, std::size_t bytes) {
  auto it = by_client_.find(id);
  if (it != by_client_.end()) {
    total_ -= it->second;
    it->second = bytes;
  } else {
    if (bytes == 0) return;
    by_client_.emplace(id, bytes);
  }
  total_ += bytes;
}

std::vector<std::int64_t> SendBudget::add(std::int64_t id, std::size_t bytes) {
  std::vector<std::int64_t> dropped;
  // With a limit of 100, A at 60 and B at 30, adding 20 for B makes 110. B would hold 50, less
  // than A's 60, so A goes; the total falls to 30 and B's bytes fit.
  while (total_ + bytes > limit_) {
    // The client the bytes are for counts with them: if that makes it the largest, it goes. Ties go
    // to the later client.
    const std::size_t own = queued(id) + bytes;
    std::pair<std::size_t, std::int64_t> largest{0, 0};
    for (const auto& [client, queued_bytes] : by_client_) largest = std::max(largest, {queued_bytes, client});
    if (largest.first == 0 || own >= largest.first) {
      forget(id);
      dropped.push_back(id);
      return dropped;
    }
    forget(largest.second);
    dropped.push_back(largest.second);
  }
  set(id, queued(id) + bytes);
  return dropped;
}

void SendBudget::written(std::int64_t id, std::size_t bytes) {
  const std::size_t had = queued(id);
  set(id, had > bytes ? had - bytes : 0);
}

void SendBudget::forget(std::int64_t id) {
  set(id, 0);
  // The count is set to zero before the entry goes, so its bytes leave total_ too.
  by_client_.erase(id);
}

}  // namespace relay
