#pragma once
// Paces full answers to cheap requests: one answer per requester per interval. A request is a few
// bytes, its answer a whole record (a match with its replay, the chat records), so without a pace one
// member could make another send megabytes a second.

#include <cstddef>
#include <cstdint>
#include <map>

namespace store {

class AnswerPacer {
 public:
  explicit AnswerPacer(std::int64_t interval_ms) : interval_ms_(interval_ms) {}

  // Whether `requester` may be answered at `now_ms` (a clock that never goes back); an answer that may
  // go counts from now.
  bool allow(std::int64_t requester, std::int64_t now_ms) {
    const auto found = last_.find(requester);
    if (found != last_.end() && now_ms - found->second < interval_ms_) return false;
    // A lobby holds at most a few hundred members; older entries go first past that.
    if (last_.size() >= MAX_REQUESTERS && found == last_.end()) forget_older_than(now_ms - interval_ms_);
    if (last_.size() >= MAX_REQUESTERS && found == last_.end()) return false;
    last_[requester] = now_ms;
    return true;
  }
  void clear() { last_.clear(); }

 private:
  static constexpr std::size_t MAX_REQUESTERS = 512;
  void forget_older_than(std::int64_t ms) {
    for (auto it = last_.begin(); it != last_.end();) it = it->second < ms ? last_.erase(it) : std::next(it);
  }

  std::int64_t interval_ms_;
  std::map<std::int64_t, std::int64_t> last_;
};

}  // namespace store
