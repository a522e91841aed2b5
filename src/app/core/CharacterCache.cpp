/*
 * Loads every registered character scene into a cache, in batches spread over frames when a frame
 * scheduler is given. One refresh runs at a time, its state held in a shared Run that passes from
 * step to step.
 */
#include "app/core/CharacterCache.h"

#include <utility>
#include <vector>

namespace app {

struct CharacterCache::Run {
  // The registry as it stood when the refresh began; characters added meanwhile wait for the next.
  std::vector<sim::CharacterRegistry::Entry> entries;
  std::size_t next = 0;
  std::vector<std::string> invalid;
  Loader load;
  NextFrame next_frame;
  Progress progress;
  Done done;
};

std::shared_ptr<const engine::Scene> CharacterCache::get_cached_character(std::string_view name) const {
  const auto it = cache_.find(name);
  return it == cache_.end() ? nullptr : it->second;
}

bool CharacterCache::refresh(Loader load, NextFrame next_frame, Progress progress, Done done) {
  // A refused call drops its callbacks, so its done never runs.
  if (refreshing_) return false;
  refreshing_ = true;
  auto run = std::make_shared<Run>();
  run->entries = registry_.name_paths();
  run->load = std::move(load);
  run->next_frame = std::move(next_frame);
  run->progress = std::move(progress);
  run->done = std::move(done);
  step(run);
  return true;
}

void CharacterCache::step(const std::shared_ptr<Run>& run) {
  while (run->next < run->entries.size()) {
    const auto& [name, path] = run->entries[run->next++];
    std::shared_ptr<const engine::Scene> scene = run->load ? run->load(path) : nullptr;
    if (scene) {
      cache_[name] = std::move(scene);
    } else {
      run->invalid.push_back(name);
    }
    // With a batch of 4 and 10 entries, the loop pauses after 4 and 8 and finishes in the third
    // step.
    if (run->next % ENTRIES_PER_FRAME == 0) {
      if (run->progress) {
        run->progress("Loading characters " + std::to_string(run->next) + " / " +
                      std::to_string(run->entries.size()));
      }
      if (run->next_frame) {
        // The callback keeps the run alive but not the cache, which must outlive it.
        run->next_frame([this, run] { step(run); });
        return;
      }
    }
  }
  if (run->progress) run->progress("");
  for (const std::string& name : run->invalid) registry_.remove(name);
  // Cleared before done, so that done may start another refresh.
  refreshing_ = false;
  if (run->done) run->done();
}

}  // namespace app
