#include "relay/SendBudget.h"

namespace relay {

std::size_t SendBudget::queued(std::int64_t id) const {
  auto it = by_client_.find(id);
  return it == by_client_.end() ? 0 : it->second;
}

void SendBudget::set(std::int64_t id, std::size_t bytes) {
  auto it = by_client_.find(id);
  if (it != by_client_.end()) {
    by_size_.erase({it->second, id});
    total_ -= it->second;
    if (bytes == 0) by_client_.erase(it);
  }
  if (bytes == 0) return;
  by_client_[id] = bytes;
  by_size_.insert({bytes, id});
  total_ += bytes;
}

std::vector<std::int64_t> SendBudget::add(std::int64_t id, std::size_t bytes) {
  std::vector<std::int64_t> dropped;
  while (total_ + bytes > limit_) {
    // The client the bytes are for counts with them: if that makes it the largest, it goes.
    const std::size_t own = queued(id) + bytes;
    auto largest = by_size_.empty() ? by_size_.end() : std::prev(by_size_.end());
    if (largest == by_size_.end() || own >= largest->first) {
      forget(id);
      dropped.push_back(id);
      return dropped;
    }
    const std::int64_t victim = largest->second;
    forget(victim);
    dropped.push_back(victim);
  }
  set(id, queued(id) + bytes);
  return dropped;
}

void SendBudget::written(std::int64_t id, std::size_t bytes) {
  const std::size_t had = queued(id);
  set(id, had > bytes ? had - bytes : 0);
}

void SendBudget::forget(std::int64_t id) { set(id, 0); }

}  // namespace relay
