/*
 * Builds the entry list from the replay manager's listing, then fills the entries in by reading
 * their files. A cursor walks the list in build order across batches, while single entries can
 * also be read out of turn; the batches skip those by asking the entry itself whether it has been
 * read.
 */
#include "app/ui/replays/ReplayList.h"

#include <utility>

#include "sim/replay/ReplayManager.h"

namespace app {

// With the path "a/b.rep", the error "a/b.rep: too short" becomes "too short"; an error that does
// not start with the path comes back unchanged.
std::string reason_of(const std::string& error, const std::filesystem::path& path) {
  const std::string prefix = path.string() + ": ";
  return error.starts_with(prefix) ? error.substr(prefix.size()) : error;
}

bool ReplayList::Categories::lists(const std::string& category) const {
  if (category == "autosave") return autosave;
  if (category == "backup") return backup;
  // Any category other than the two above lands here. With only autosave on, !(true && false)
  // still lists "manual"; it drops out only when both toggles are on.
  return !(autosave && backup);
}

ReplayList::ReplayList(const sim::ReplayManager& replays, CharacterInstalled installed)
    : replays_(replays), installed_(std::move(installed)) {}

void ReplayList::build(Categories categories) {
  ++generation_;
  categories_ = categories;
  entries_.clear();
  cursor_ = 0;
  const engine::Dictionary listed = replays_.load_replays(categories.autosave, categories.backup);
  for (const auto& [key, value] : listed) {
    if (!key.is_string() || !value.is_dictionary()) continue;
    const engine::Dictionary& file = value.as_dictionary();
    const engine::Variant path = file.get("path");
    if (!path.is_string()) continue;
    ReplayEntry entry;
    entry.key = key.as_string();
    entry.path = path.as_string();
    const engine::Variant modified = file.get("modified");
    // A missing or non-integer time does not drop the file; it counts as 0.
    entry.modified = modified.is_int() ? modified.as_int() : 0;
    entry.category = detect_category(entry.path);
    // The category comes from the path and is tested again here, whatever the manager returned for
    // the toggles.
    if (!categories.lists(entry.category)) continue;
    entries_.push_back(std::move(entry));
  }
}

std::vector<std::size_t> ReplayList::read_batch(std::size_t max_rows,
                                                std::chrono::steady_clock::duration budget) {
  std::vector<std::size_t> read;
  const auto start = std::chrono::steady_clock::now();
  while (cursor_ < entries_.size() && read.size() < max_rows) {
    // The clock is tested only after a first read, so even a zero budget makes progress.
    if (!read.empty() && std::chrono::steady_clock::now() - start >= budget) break;
    const std::size_t index = cursor_++;
    if (entries_[index].read()) continue;  // read out of turn already
    read_entry(index);
    read.push_back(index);
  }
  // Skip past entries read out of turn, so pass_done() is exact.
  while (cursor_ < entries_.size() && entries_[cursor_].read()) ++cursor_;
  return read;
}

// Leaves the cursor where it is and reads the file even when the entry was read before, which lets
// a replaced file be refreshed. An index past the end throws from at().
void ReplayList::read_entry(std::size_t index) {
  ReplayEntry& entry = entries_.at(index);
  const sim::ReplayReadResult result = replays_.read_replay(entry.path);
  if (result)
    apply_replay_record(entry, result->match_data, installed_);
  else
    mark_unreadable(entry, reason_of(result.error(), entry.path));
}

}  // namespace app
