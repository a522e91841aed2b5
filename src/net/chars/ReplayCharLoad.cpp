/*
 * Walks once through the fighter names, hands each known custom fighter to the loader hook, then
 * holds the match start until the loads have settled. The owner repeats frame() until it returns
 * true. next_ marks the first name not yet examined, so queue_next() never goes back to one.
 */
#include "net/chars/ReplayCharLoad.h"

#include "net/chars/CharAvailability.h"

namespace net::chars {

ReplayCharLoad::ReplayCharLoad(std::vector<std::string> names, ReplayLoadHooks hooks, std::int64_t hidden_side,
                               bool one_at_a_time)
    : names_(std::move(names)), hooks_(std::move(hooks)), hidden_side_(hidden_side), one_at_a_time_(one_at_a_time) {
  if (names_.empty()) done_ = true;
}

std::vector<std::string> ReplayCharLoad::names_of(const engine::Array& list) {
  if (list.size() < 2) return {};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 2; ++i) names.push_back(list[i].is_string() ? list[i].as_string() : std::string());
  return names;
}

bool ReplayCharLoad::queue_next() {
  // Queues the next custom fighter that the registry knows; false when none is left.
  while (next_ < names_.size()) {
    const std::size_t side = next_++;
    const std::string& name = names_[side];
    if (!is_custom_fighter(name)) continue;
    const std::optional<std::size_t> index = hooks_.char_index_for ? hooks_.char_index_for(name) : std::nullopt;
    if (!index) {
      not_found_.push_back(name);
      continue;
    }
    // Sides count from 1 while names_ counts from 0: hidden_side_ 2 hides the name of names_[1],
    // and 0 matches neither.
    if (hooks_.start_char_load) hooks_.start_char_load(*index, hidden_side_ == static_cast<std::int64_t>(side) + 1);
    return true;
  }
  return false;
}

bool ReplayCharLoad::frame() {
  if (done_) return true;
  const bool settled = !hooks_.loads_settled || hooks_.loads_settled();
  // Without one_at_a_time_ this branch runs on the first frame alone. With loads that settle at
  // once, frame 1 queues, frame 2 sets settled_once_ and frame 3 returns true.
  if (next_ == 0 || (one_at_a_time_ && settled && next_ < names_.size())) {
    if (one_at_a_time_) {
      if (queue_next()) return false;
    } else {
      while (queue_next()) {
      }
    }
    settled_once_ = false;
    return false;
  }
  if (!settled) return false;
  // One frame more after the loads settled, so that their finish steps have run.
  if (!settled_once_) {
    settled_once_ = true;
    return false;
  }
  done_ = true;
  return true;
}

}  // namespace net::chars
