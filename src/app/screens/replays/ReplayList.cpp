/*
 * Keeps the listed replays and fills in what their files store, either on the calling thread or
 * through a worker. build() makes pending entries from the manager's listing; cursor_ then moves
 * forward over entries that have been read, and the pass is done when it reaches the end. The
 * worker pushes its results into a queue under a mutex, and take_background_reads applies them to
 * entries_ on the caller's thread, so entries_ itself needs no lock.
 */
#include "app/screens/replays/ReplayList.h"

#include <algorithm>
#include <utility>

#include "sim/replay/ReplayFile.h"
#include "sim/replay/ReplayManager.h"

namespace app {

// For the path "a/b.replay" the error "a/b.replay: too large" becomes "too large"; an error
// without that prefix comes back whole.
std::string reason_of(const std::string& error, const std::filesystem::path& path) {
  const std::string prefix = path.string() + ": ";
  return error.starts_with(prefix) ? error.substr(prefix.size()) : error;
}

bool ReplayList::Categories::lists(const std::string& category) const {
  if (category == "autosave") return autosave;
  if (category == "backup") return backup;
  return !(autosave && backup);
}

ReplayList::ReplayList(const sim::ReplayManager& replays, CharacterInstalled installed)
    : replays_(replays), installed_(std::move(installed)) {}

// A std::thread destroyed while still joinable ends the program, so the worker is joined here.
ReplayList::~ReplayList() { stop_background_pass(); }

void ReplayList::build(Categories categories) {
  // The worker's results carry indices into the old entries, so it must be gone before those are
  // replaced.
  stop_background_pass();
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
    entry.modified = modified.is_int() ? modified.as_int() : 0;
    entry.category = detect_category(entry.path);
    if (!categories.lists(entry.category)) continue;
    entries_.push_back(std::move(entry));
  }
}

std::vector<std::size_t> ReplayList::read_batch(std::size_t max_rows,
                                                std::chrono::steady_clock::duration budget) {
  std::vector<std::size_t> read;
  const auto start = std::chrono::steady_clock::now();
  while (cursor_ < entries_.size() && read.size() < max_rows) {
    // The budget counts only once something has been read, so a file slower than the whole budget
    // still moves the pass forward.
    if (!read.empty() && std::chrono::steady_clock::now() - start >= budget) break;
    const std::size_t index = cursor_++;
    if (entries_[index].read()) continue;  // read out of turn already
    read_entry(index);
    read.push_back(index);
  }
  skip_read_entries();
  return read;
}

void ReplayList::skip_read_entries() {
  // Past entries read out of turn, so pass_done() is exact.
  while (cursor_ < entries_.size() && entries_[cursor_].read()) ++cursor_;
}

void ReplayList::start_background_pass() {
  stop_background_pass();
  std::vector<std::pair<std::size_t, std::filesystem::path>> pending;
  for (std::size_t i = cursor_; i < entries_.size(); ++i) {
    if (!entries_[i].read()) pending.emplace_back(i, entries_[i].path);
  }
  if (pending.empty()) return;
  background_ = std::make_unique<BackgroundPass>();
  taken_ = 0;
  // The raw pointer stays good because stop_background_pass joins the thread before it frees the
  // pass.
  BackgroundPass* pass = background_.get();
  // The worker sees only its own copy of the paths and the bounded reader the manager's read_replay
  // is, not the manager itself, which may go before the list does.
  pass->thread = std::thread([pass, pending = std::move(pending)] {
    for (const auto& [index, path] : pending) {
      if (pass->stop.load()) return;
      BackgroundRead read;
      read.index = index;
      sim::ReplayReadResult result = sim::read_replay_file(path);
      if (result)
        read.match_data = std::move(result->match_data);
      else
        read.error = reason_of(result.error(), path);
      // Locked after the read, so the other thread waits for a push at most, not for a file to
      // decode.
      const std::lock_guard<std::mutex> lock(pass->mutex);
      pass->done.push_back(std::move(read));
    }
  });
}

void ReplayList::stop_background_pass() {
  if (!background_) return;
  background_->stop.store(true);
  if (background_->thread.joinable()) background_->thread.join();
  background_.reset();
}

std::vector<std::size_t> ReplayList::take_background_reads(std::size_t max_rows) {
  std::vector<std::size_t> filled;
  if (!background_) return filled;
  std::vector<BackgroundRead> ready;
  {
    const std::lock_guard<std::mutex> lock(background_->mutex);
    std::vector<BackgroundRead>& done = background_->done;
    // taken_ moves on instead of erasing from done: with 25 results and max_rows 10, three calls
    // take 10, 10 and min(10, 25 - 20) = 5.
    const std::size_t count = std::min(max_rows, done.size() - taken_);
    for (std::size_t i = 0; i < count; ++i) ready.push_back(std::move(done[taken_ + i]));
    taken_ += count;
  }
  for (BackgroundRead& read : ready) {
    ReplayEntry& entry = entries_.at(read.index);
    if (entry.read()) continue;  // read out of turn meanwhile
    if (read.match_data)
      apply_replay_record(entry, *read.match_data, installed_);
    else
      mark_unreadable(entry, std::move(read.error));
    filled.push_back(read.index);
  }
  skip_read_entries();
  // Every entry is read by now, so whatever the worker still holds would be dropped anyway.
  if (pass_done()) stop_background_pass();
  return filled;
}

void ReplayList::read_entry(std::size_t index) {
  ReplayEntry& entry = entries_.at(index);
  const sim::ReplayReadResult result = replays_.read_replay(entry.path);
  if (result)
    apply_replay_record(entry, result->match_data, installed_);
  else
    mark_unreadable(entry, reason_of(result.error(), entry.path));
}

}  // namespace app
