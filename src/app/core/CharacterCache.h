#pragma once
// The playable characters as the application knows them: the registry of names and scene paths, and
// the cache of their loaded scenes that the character select and the match set-up read.
//
// The refresh loads every registered scene in registry order and lets a frame pass after every fourth,
// so the start-up screen keeps drawing; a scene that does not load leaves the registry at the end, so
// no screen offers a character that cannot be built. Entries cached before stay cached.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Scene.h"
#include "sim/match/CharacterRegistry.h"

namespace app {

class CharacterCache {
 public:
  static constexpr std::size_t ENTRIES_PER_FRAME = 4;

  using Done = std::function<void()>;
  // The loaded scene of a path, or null when it does not load.
  using Loader = std::function<std::shared_ptr<const engine::Scene>(const std::string& path)>;
  // Runs the continuation one frame later.
  using NextFrame = std::function<void(Done)>;
  // The progress text, "" once the refresh has ended.
  using Progress = std::function<void(const std::string&)>;

  sim::CharacterRegistry& registry() { return registry_; }
  const sim::CharacterRegistry& registry() const { return registry_; }

  // The registry's lookups (mod names fall back to the first entry of the same short name).
  std::string character_path(std::string_view name) const { return registry_.character_path(name); }
  static std::string character_display_name(std::string_view name) {
    return sim::CharacterRegistry::character_display_name(name);
  }
  bool has_character(std::string_view name) const { return registry_.has_character(name); }

  const std::map<std::string, std::shared_ptr<const engine::Scene>, std::less<>>& characters_cache() const {
    return cache_;
  }
  bool is_cached(std::string_view name) const { return cache_.find(name) != cache_.end(); }
  // The cached scene of the name; null when it is not cached.
  std::shared_ptr<const engine::Scene> get_cached_character(std::string_view name) const;

  // Loads every registered character into the cache; `done` runs once, after the last entry (possibly
  // in a later frame). A refresh asked for while one runs is refused: false, and `done` does not run.
  bool refresh(Loader load, NextFrame next_frame, Progress progress, Done done);
  bool refreshing() const { return refreshing_; }

 private:
  struct Run;
  void step(const std::shared_ptr<Run>& run);

  sim::CharacterRegistry registry_;
  std::map<std::string, std::shared_ptr<const engine::Scene>, std::less<>> cache_;
  bool refreshing_ = false;
};

}  // namespace app
